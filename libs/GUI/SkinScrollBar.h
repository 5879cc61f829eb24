// One of the two scroll bars a skinned form draws in its frame. For now only its state: it is
// never shown, so the form's frame has no scroll-bar column or row.
#pragma once
#include <cstdint>

class SkinForm;

class SkinScrollBar
{
  public:
    enum Kind : uint8_t
    {
        Vertical = 0,
        Horizontal = 1
    };

    SkinScrollBar(SkinForm* form, uint8_t kind) : m_form(form), m_kind(kind) {}
    SkinScrollBar(const SkinScrollBar&) = delete;
    SkinScrollBar& operator=(const SkinScrollBar&) = delete;

    SkinForm* GetForm() const { return m_form; }
    uint8_t GetKind() const { return m_kind; }
    bool IsVisible() const { return m_shown; }
    bool IsAllowed() const { return m_allowed; }
    int GetRange() const { return m_range; }
    int GetPosition() const { return m_position; }
    // Window coordinates along the bar, as its layout places them.
    int GetThumbStart() const { return m_thumbStart; }
    int GetThumbEnd() const { return m_thumbEnd; }
    int GetBarEnd() const { return m_barEnd; }

  private:
    SkinForm* m_form;
    uint8_t m_kind;
    bool m_shown = false;
    bool m_allowed = false;
    int m_range = 0;
    int m_position = 0;
    int m_thumbStart = 0;
    int m_thumbEnd = 0;
    int m_barEnd = 0;
};
