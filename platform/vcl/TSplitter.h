// A bar between aligned controls that the user drags to resize the neighbour aligned on the same
// side just before it (left of an alLeft splitter, above an alTop one ...).
#pragma once
#include "ExtCtrls.h"
#include "TGraphicControl.h"

class TSplitter : public TGraphicControl
{
  public:
    explicit TSplitter(TComponent* owner);
    AnsiString ClassName() const override { return "TSplitter"; }

    // The neighbour never gets smaller than this, nor so large that less than this is left for
    // the client-aligned rest.
    int GetMinSize() const { return m_minSize; }
    void SetMinSize(int value) { m_minSize = value < 1 ? 1 : value; }
    // rsUpdate resizes while dragging; rsLine and rsPattern draw where the bar would go and resize
    // on release; rsNone only resizes on release.
    TResizeStyle GetResizeStyle() const { return m_resizeStyle; }
    void SetResizeStyle(TResizeStyle value) { m_resizeStyle = value; }

    // The control the splitter resizes now; null when none is next to it.
    TControl* FindNeighbour();

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage& message) override;

  private:
    bool Horizontal() const { return GetAlign() == alLeft || GetAlign() == alRight; }
    int SizeOf(TControl* c) const { return Horizontal() ? c->GetWidth() : c->GetHeight(); }
    // The neighbour's size for the pointer at p (parent coordinates), within the limits.
    int SizeFor(TPoint p);
    void Apply(int size);
    void ToggleLine();
    void StopDrag(bool apply);

    int m_minSize = 30;
    TResizeStyle m_resizeStyle = rsPattern;
    TControl* m_neighbour = nullptr;
    bool m_dragging = false;
    TPoint m_downAt;
    int m_startSize = 0;
    int m_maxSize = 0;
    int m_newSize = 0;
    bool m_lineShown = false;
    TRect m_line;
};
