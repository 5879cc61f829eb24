// A layer of a picture: a 32-bit pixel map placed at a position, with a name, visibility, the mix
// operation and transparency with which it is merged onto the layers below, a four-corner
// deformation with the undeformed pixels behind it, an attachable live effect and callbacks for
// the tools and dialogs that watch it.
#pragma once
#include "GColor.h"
#include "GFunctor.h"
#include "GParamSet.h"
#include "GPoint.h"
#include "GRect.h"
#include "GString.h"
#include "GVector.h"
#include "LayerDeformation.h"

#include <cstdint>

class Effect;
class GProgressListener;
class GStream;
class PixMapARGB32;
class Selection;

namespace BV {

class Layer;
class Picture;

typedef GFunctorBase1_void<BV::Layer*> LayerListener;

class Layer
{
public:
    // Layer kinds.
    enum
    {
        KindObject = 1,
        KindTextObject = 100
    };

    // Pixels of the size (contents undefined), visible, unnamed, mix operation and transparency 0,
    // the deformation the identity of the rectangle. Throws GExNoMemory without pixels.
    Layer(const GPoint& position, const GPoint& size, Picture* owner);
    // Pixels, name, visibility, position, mix settings and effect mix settings of the other; its
    // undeformed pixels with its whole deformation when it has them. No owner, no effect, masks
    // or listeners. Throws GExNoMemory when a copy fails.
    Layer(const Layer& other);
    Layer& operator=(const Layer&) = delete;
    // 1 x 1 at (0, 0) without owner.
    Layer();
    // Calls every destroy listener with the layer first.
    virtual ~Layer();

    // The layer record: owner reference, name, visibility, position, mix operation,
    // transparency, deformation, pixels, then the undeformed pixels when there are any. False
    // at the first field that does not go through.
    virtual bool Write(GStream& stream) const;
    // Reads the layer record. Nothing changes unless the whole record came through and holds
    // together (pixel maps of at least 1 x 1 whose byte counts fit their sizes, bytes 0 or 1
    // where a flag is stored); a failed read leaves the layer as it was. A record without
    // undeformed pixels keeps the ones the layer has.
    virtual bool Read(GStream& stream);
    virtual int GetKind() const = 0;
    // A new layer of the same kind copied from this one.
    virtual Layer* Clone() const = 0;

    // The picture sets itself when it takes the layer.
    void SetPicture(Picture* owner) { m_owner = owner; }
    Picture* GetPicture() const { return m_owner; }
    // Index in the owner (0 the background), -1 without owner.
    int GetIndex() const;

    GString GetName() const { return m_name; }
    void SetName(const GString& name) { m_name = name; }
    bool IsVisible() const { return m_visible; }
    // A change marks the owner modified.
    void SetVisible(bool visible);
    signed char GetMixOp() const { return m_mixOp; }
    void SetMixOp(signed char mixOp) { m_mixOp = mixOp; }
    int GetTransparency() const { return m_transparency; }
    void SetTransparency(int transparency) { m_transparency = transparency; }

    const GPoint& GetPosition() const { return m_position; }
    GRect GetRect() const;
    int GetWidth() const;
    int GetHeight() const;
    GPoint GetSize() const;
    // Nothing when unchanged. With moveCorners the deformation moves along and the deformation
    // listener is called; without, only the position changes.
    void SetPosition(const GPoint& position, bool moveCorners);

    // The pixels, or with preEffect the pixels from before the attached effect (null without).
    PixMapARGB32* GetPixels(bool preEffect = false) const;
    // Installs another pixel map and hands back the previous one, which the caller then owns.
    // A null map is refused (null returned, nothing changed): a layer always has pixels.
    PixMapARGB32* ReplacePixels(PixMapARGB32* pixels);

    // Pixel operations in layer coordinates; Fill exchanges red and blue as PixMapARGB32::Fill.
    void Fill(const GColor& color);
    GColor GetColorAt(const GPoint& p) const;
    GColor GetAverageColor(const GRect& rect) const;

    // On the pixels only; the picture turns the deformation itself.
    bool FlipHorizontal();
    bool FlipVertical();
    bool Rotate90();
    bool Rotate270();
    bool Rotate180();
    // By an angle in radians; nothing for 0. The mask turns along. Clears the progress display.
    bool Rotate(bool cropToFit, double angle, const GColor& background, Selection* mask);
    // These reset the deformation to the identity of the new rectangle on success; false, layer
    // unchanged, when no storage is had.
    bool Crop(const GRect& rect);
    bool ResizeCanvas(const GPoint& size, int anchor, const GColor& fill);
    // True at once for the current size; clears the progress display in both cases.
    bool Scale(const GPoint& size, unsigned char mode, GProgressListener* listener);
    // Contents undefined afterwards.
    bool SetSize(const GPoint& size);
    // The other's pixels copied in at (0, 0).
    void CopyPixelsFrom(const Layer& other);
    // The other's pixels blended in where they lie in the picture, with the other's transparency
    // and mix operation; true.
    bool MergeLayer(const Layer& other);

    LayerDeformation& GetDeformation() { return m_deformation; }
    const LayerDeformation& GetDeformation() const { return m_deformation; }
    // When it differs: takes corners, size, matrices and validity, then calls the deformation
    // listener.
    void SetDeformation(const LayerDeformation& deformation);
    // Renders the undeformed pixels (made from the pixels at the first deformation) through the
    // deformation into pixels of its bounds, nearest or bilinear. The caller moves the layer to
    // the bounds' top-left corner. False, layer unchanged, when no storage is had.
    bool ApplyDeformation(const LayerDeformation& deformation, bool nearest);
    PixMapARGB32* GetUndeformedPixels() const { return m_undeformedPixels; }
    // Deletes the previous map and keeps the given one (null allowed).
    void SetUndeformedPixels(PixMapARGB32* pixels);
    // Deletes the previous listener and keeps the given one (null allowed).
    void SetDeformationListener(LayerListener* listener);

    // Called with the layer when it is destroyed; the vector owns them.
    GPtrOwnerVector<LayerListener*>& GetDestroyListeners() { return m_destroyListeners; }

    // Effect state (the effect machinery works on it).
    Effect* GetEffect() const { return m_effect; }
    signed char GetFxMixOp() const { return m_fxMixOp; }
    int GetFxMixTransparency() const { return m_fxTransparency; }
    unsigned char GetFxPaintMode() const { return m_fxPaintMode; }

private:
    void ResetDeformation();
    void NotifyDeformation();

    Picture* m_owner = nullptr;
    PixMapARGB32* m_pixels = nullptr;
    PixMapARGB32* m_preEffectPixels = nullptr;
    PixMapARGB32* m_effectPixels = nullptr;
    PixMapARGB32* m_effectPixelsSnapshot = nullptr;
    Selection* m_paintMask = nullptr;
    Selection* m_paintMaskSnapshot = nullptr;
    LayerDeformation m_deformation;
    PixMapARGB32* m_undeformedPixels = nullptr;
    GString m_name;
    bool m_visible = true;
    GPoint m_position;
    signed char m_mixOp = 0;
    int m_transparency = 0;
    unsigned char m_fxPaintMode = 0;
    Effect* m_effect = nullptr;
    GParamSet m_effectParams;
    signed char m_fxMixOp = 0;
    int m_fxTransparency = 0;
    GPtrOwnerVector<LayerListener*> m_destroyListeners;
    LayerListener* m_fxMixOpListener = nullptr;
    LayerListener* m_fxTransparencyListener = nullptr;
    LayerListener* m_fxPaintModeListener = nullptr;
    LayerListener* m_deformationListener = nullptr;
};

} // namespace BV
