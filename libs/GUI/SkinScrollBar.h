// One of the two scroll bars a skinned form draws in its frame: whether it may and does show,
// the content extent along its axis (the range), the scroll position and its geometry. The form
// decides visibility and position; see SkinForm's scroll-state update.
#pragma once
#include "ScrollBarLayout.h"

#include <cstdint>

class GFormSkin;
class SkinForm;

class SkinScrollBar
{
  public:
    enum Kind : uint8_t
    {
        Vertical = 0,
        Horizontal = 1
    };
    // Below this the thumb is lengthened.
    static constexpr int kMinThumbLength = 10;

    SkinScrollBar(SkinForm* form, uint8_t kind);
    ~SkinScrollBar();
    SkinScrollBar(const SkinScrollBar&) = delete;
    SkinScrollBar& operator=(const SkinScrollBar&) = delete;

    // Only while allowed: the form re-applies its scroll state with this position.
    void SetRange(int range, int position);
    // True on a bar not allowed makes it allowed; false on an allowed, shown bar disallows it.
    void SetVisible(bool visible);

    SkinForm* GetForm() const { return m_form; }
    uint8_t GetKind() const { return m_kind; }
    bool IsHorizontal() const { return m_kind == Horizontal; }
    bool IsVisible() const { return m_shown; }
    bool IsAllowed() const { return m_allowed; }
    int GetRange() const { return m_range; }
    int GetPosition() const { return m_position; }
    // Window coordinates along the bar, as its layout places them.
    int GetThumbStart() const { return m_layout.thumbStart; }
    int GetThumbEnd() const { return m_layout.thumbEnd; }
    int GetBarEnd() const { return m_layout.barEnd; }
    const ScrollBarLayout& GetLayout() const { return m_layout; }

    // Lays the bar out for a form of that size with the given frame margins.
    void Layout(const GFormSkin& skin, const GRect& margins, int width, int height);
    // The scroll position for a thumb at that place along the bar (clamped onto the track).
    int PositionForThumb(int thumbPos) const;

  private:
    friend class SkinForm;
    friend class SkinFormScrollBars;

    SkinForm* m_form;
    uint8_t m_kind;
    bool m_shown = false;
    bool m_allowed = false;
    int m_range = 0;
    int m_position = 0;
    ScrollBarLayout m_layout;
};
