// What the colour picker controls share: the helpers of their pictures, and their mouse. A left
// press picks the colour under the pointer and a drag keeps picking it; each step raises
// OnMouseDown or OnMouseMove once, then OnChange. Other buttons, and moves without a drag, go the
// usual way.
#pragma once
#include "TGraphicControl.h"
#include "windows.h"

#include <functional>

// OnPaint (Sender, Stop): a handler that sets Stop keeps the control from drawing.
using TColorPickerPaintEvent = std::function<void(TObject* sender, bool& stop)>;

// The hue in degrees of (x, y) seen from (cx, cy), y growing downwards: 0 to the right, 90
// straight below; the centre itself gives 90.
float PointHue(int x, int y, int cx, int cy);

// The shift state of a mouse message's key bits: the three buttons, shift and ctrl.
TShiftState MouseKeysShift(WPARAM keys);

class TColorPickerControl : public TGraphicControl
{
  public:
    explicit TColorPickerControl(TComponent* owner) : TGraphicControl(owner) {}
    ~TColorPickerControl() override;

    TNotifyEvent OnChange;

  protected:
    // The controls draw their pictures a row at a time through a 32-bit bitmap of width pixels and
    // one row: its header is made here, the bitmap by the control.
    void MakeRowInfo(int width);
    void FreeRowBitmap();

    HGLOBAL m_infoMemory = nullptr;
    BITMAPINFOHEADER* m_info = nullptr;
    HBITMAP m_rowBitmap = nullptr;
    uint32_t* m_rowPixels = nullptr;

    void WndProc(TMessage& message) override;
    // The press and drag steps raise OnMouseDown and OnMouseMove themselves.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    // A left press, before its first pick: where the press lies may decide what a drag changes.
    virtual void PressAt(int, int) {}
    // Takes the colour under the point (client coordinates, possibly outside the control).
    virtual void PickAt(int x, int y) = 0;

  private:
    bool m_dragging = false;
};
