// The document: one picture that a window shows and the user edits, a stack of layers (index 0
// the background, the objects above it) with the selection. This holds the layer bookkeeping that
// the layers rely on; the picture's further services build on it.
#pragma once
#include "GPoint.h"
#include "GRect.h"
#include "GString.h"
#include "GVector.h"

#include <cstdint>

class Selection;

namespace BV {

class Layer;

// The picture's layers, bottom to top; the picture owns them.
class LayerVector : public GVector<Layer*>
{
public:
    using GVector<Layer*>::GVector;
};

class Picture
{
public:
    // A selection of the size and the background: an object at (0, 0) of the size, named
    // "Background". Throws GExNoMemory when either cannot be made.
    explicit Picture(const GPoint& size);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    // Deletes every layer from index 0 up, then the selection.
    virtual ~Picture();

    // The background's size; 1 x 1 while the picture is being destroyed.
    GPoint GetSize() const;
    int GetWidth() const { return GetSize().x; }
    int GetHeight() const { return GetSize().y; }

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    // The layer at 0 .. count - 1, else null.
    Layer* GetLayer(int index) const;
    // The object at 1 .. count - 1, else null (also for 0).
    Layer* GetObject(int index) const;
    // Index of the first element equal to the pointer; -1 when it is not here; 0 for null.
    int IndexOfLayer(const Layer* layer) const;
    // Takes the layer at the index (0 .. count), or on top for any other index; false for null.
    bool InsertLayer(Layer* layer, int index);
    // base, a space and a number: one more than the number of the last layer, in stack order,
    // named base, a space and a number (1 when none is).
    GString MakeUniqueLayerName(const GString& base) const;

    Selection* GetSelection() const { return m_selection; }

    // The 4-byte reference by which layer records name this picture within the running program,
    // never 0; and the living picture of a reference (null for 0 or one no longer alive).
    uint32_t GetStreamRef() const { return m_streamRef; }
    static Picture* FromStreamRef(uint32_t ref);

protected:
    LayerVector m_layers;
    Layer* m_background = nullptr;
    Selection* m_selection = nullptr;
    bool m_modified = false;
    bool m_closing = false;

private:
    uint32_t m_streamRef;
};

} // namespace BV
