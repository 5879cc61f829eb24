// The program's set of named colour gradients, kept sorted by name, with the program-wide current
// gradient that the gradient tools use. Each gradient lives in its own ".pgr" file of the library's
// folder. The library evaluates a gradient's colour at a position, edits a gradient's stops for the
// gradient editor and paints gradient previews.
#pragma once
#include <cstdint>
#include <vector>

#include "GFileName.h"
#include "Gradient.h"
#include "wintypes.h"

class Gradients
{
  public:
    // An empty library without folder.
    Gradients() = default;
    // Reads every ".pgr" file of the folder; when none could be read, holds the "Default" gradient.
    explicit Gradients(const GFileName& folder);
    // A deep copy of every gradient of the other library, in its order, with its folder; without
    // another library an empty list without folder.
    explicit Gradients(const Gradients* other);
    Gradients(const Gradients&) = delete;
    Gradients& operator=(const Gradients&) = delete;
    // Deletes the preview bitmap and every gradient with its stops.
    virtual ~Gradients();

    const GFileName& GetFolder() const { return m_folder; }
    int GetCount() const { return static_cast<int>(m_gradients.size()); }
    // Null past the end.
    Gradient* GetGradient(int index) const;
    // The count when the gradient is not in the library.
    int IndexOf(const Gradient* gradient) const;
    // Takes the gradient over and sorts the list by name (letters A to Z compared as lower case;
    // equal names keep their order).
    void Append(Gradient* gradient);
    // Unlinks the gradient and hands it to the caller; null when the index is out of range.
    Gradient* RemoveAt(int index);

    // A new "Default" gradient: white fully transparent at 0, opaque black at 0xffff; modified.
    static Gradient* CreateDefault();
    // A deep copy with the same name and stops, without selection, not modified.
    static Gradient* CopyGradient(const Gradient* gradient);

    // The colour (as in GradientStop) at value on a scale from first to last: 0 when last < first
    // or without gradient; values outside the scale are held at its ends. Callers keep
    // last - first below 65536.
    static uint32_t GetColorAt(const Gradient* gradient, uint32_t first, uint32_t last, uint32_t value);
    // The stop that starts the segment holding the position (0 .. 0xffff).
    static const GradientStop* FindSegment(const Gradient* gradient, uint32_t position);
    // The colour at a position inside the segment that the stop starts.
    static uint32_t Evaluate(const GradientStop* stop, uint32_t position);

    static int GetStopCount(const Gradient* gradient);
    // Null past the end.
    static GradientStop* GetStop(const Gradient* gradient, int index);
    // Ascending position; stops at one place keep their order.
    static void SortStops(Gradient* gradient);

    // Stop editing of the gradient editor. Each marks the gradient modified when it changes it.
    // A new stop at the position in the segment that the stop starts (before the first stop when
    // the position lies before it); false when refused.
    static bool InsertStop(Gradient* gradient, GradientStop* stop, uint32_t position);
    // False for the only stop or a stop not in the gradient.
    static bool DeleteStop(Gradient* gradient, GradientStop* stop);
    void MoveSelectedStop(int index, uint32_t position);
    void MoveSelectedMidpoint(int index, uint32_t position);
    // Selects the stop less than 800 units from the position, else none.
    void SelectStopNear(int index, uint32_t position);
    // Selects the segment whose midpoint is about 800 units from the position, else none.
    void SelectMidpointNear(int index, uint32_t position);

    // True when the name can stand as one plain file name in the folder: not empty, no "/", "\",
    // control character, and not beginning with "." (so neither "." nor "..").
    static bool IsPlainName(const char* name);

    // A new gradient from a ".pgr" file, or null for a file that cannot be opened, has another
    // magic, a stop count of 0 or less, or fewer stops than it counts. Stops are sorted.
    static Gradient* ReadFile(const GFileName& fileName);
    // Writes the gradient's file; false (with a message box) when it cannot be written, and the
    // gradient stays modified.
    bool WriteFile(Gradient* gradient) const;
    // folder + name + ".pgr"; empty for a name that is not one plain file name, so nothing outside
    // the folder is ever written or deleted.
    GFileName GetFilePath(const Gradient* gradient) const;
    // Writes every modified gradient; false when one could not be written.
    bool SaveModified();

    // Paints the gradient at the index into the rectangle, transparency over a checkerboard, each
    // channel through its gamma table (red, green, blue; null for none).
    void PaintPreview(int index, HDC dc, int left, int top, int right, int bottom, const uint8_t* gammaRed,
                      const uint8_t* gammaGreen, const uint8_t* gammaBlue);

    // The program-wide current gradient; null when there is none. Not owned.
    static Gradient* GetCurrentGradient();
    static void SetCurrentGradient(Gradient* gradient);

  private:
    void Sort();

    GFileName m_folder;
    std::vector<Gradient*> m_gradients;
    // The preview cache: pixels of the last size asked for.
    std::vector<uint32_t> m_preview;
    int m_previewWidth = 0;
    int m_previewHeight = 0;
};
