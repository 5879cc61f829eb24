// One of the two scroll bars of a scroll box or a form: the range the children span, the position scrolled
// to.
#pragma once

class TScrollingWinControl;

class TControlScrollBar
{
  public:
    TControlScrollBar(TScrollingWinControl* box, bool horizontal) : m_box(box), m_horizontal(horizontal) {}
    TControlScrollBar(const TControlScrollBar&) = delete;
    TControlScrollBar& operator=(const TControlScrollBar&) = delete;

    bool Horizontal() const { return m_horizontal; }
    // The extent of the scrolled contents; with AutoScroll the box sets it from its children.
    int GetRange() const { return m_range; }
    void SetRange(int value);
    // 0 to Range less the visible extent; the children move by the change.
    int GetPosition() const { return m_position; }
    void SetPosition(int value);
    // The step of the arrows.
    int GetIncrement() const { return m_increment; }
    void SetIncrement(int value) { m_increment = value < 1 ? 1 : value; }
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool value);
    // Shown now: Visible and the range larger than the visible extent.
    bool IsScrollBarVisible() const;

  private:
    friend class TScrollingWinControl;
    TScrollingWinControl* m_box;
    bool m_horizontal;
    int m_range = 0;
    int m_position = 0;
    int m_increment = 8;
    bool m_visible = true;
};
