// A container whose children may reach past its edges: scroll bars appear for the part that
// does not fit, and scrolling moves the children.
#pragma once
#include "ExtCtrls.h"
#include "TControlScrollBar.h"
#include "TWinControl.h"

class TScrollBox : public TWinControl
{
  public:
    explicit TScrollBox(TComponent* owner);
    AnsiString ClassName() const override { return "TScrollBox"; }

    TControlScrollBar* GetHorzScrollBar() { return &m_horz; }
    TControlScrollBar* GetVertScrollBar() { return &m_vert; }
    // The ranges follow the children (their far edges, at scroll position 0).
    bool GetAutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool value);
    TBorderStyle GetBorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);

    // Scrolls the least that brings the whole control (a descendant) into view.
    void ScrollInView(TControl* control);
    // Moves the contents by (dx, dy) pixels, the scroll positions unchanged.
    void ScrollBy(int dx, int dy);
    // Takes the ranges from the children again.
    void UpdateScrollRange();

  protected:
    friend class TControlScrollBar;
    void CreateParams(TCreateParams& params) override;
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
    bool m_autoScroll = true;
    TBorderStyle m_borderStyle = bsSingle;
    bool m_updating = false;
};
