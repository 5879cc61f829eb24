// A windowed control whose children may reach past its edges: with AutoScroll the ranges of its
// two scroll bars follow the children, a bar appears for the part that does not fit (unless it is
// hidden) and scrolling moves the children. The base of TScrollBox and of the forms.
#pragma once
#include "TControlScrollBar.h"
#include "TWinControl.h"

class TScrollingWinControl : public TWinControl
{
  public:
    explicit TScrollingWinControl(TComponent* owner);
    AnsiString ClassName() const override { return "TScrollingWinControl"; }

    TControlScrollBar* GetHorzScrollBar() { return &m_horz; }
    TControlScrollBar* GetVertScrollBar() { return &m_vert; }
    // The ranges follow the children (their far edges, at scroll position 0).
    bool GetAutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool value);

    // Scrolls the least that brings the whole control (a descendant) into view.
    void ScrollInView(TControl* control);
    // Moves the contents by (dx, dy) pixels, the scroll positions unchanged.
    void ScrollBy(int dx, int dy);
    // Takes the ranges from the children again.
    void UpdateScrollRange();

  protected:
    friend class TControlScrollBar;
    void CreateWnd() override;
    void AlignControls(TControl* control, TRect& rect) override;
    void WndProc(TMessage& message) override;

    // The width (or height) of the client area, scroll bars shown as they are now.
    int VisibleExtent(bool horizontal);
    void UpdateScrollBars();
    void ScrollTo(TControlScrollBar* bar, int position);

  private:
    void ScrollMessage(TControlScrollBar* bar, WORD code);

    TControlScrollBar m_horz{this, true};
    TControlScrollBar m_vert{this, false};
    bool m_autoScroll = false;
    bool m_updating = false;
};
