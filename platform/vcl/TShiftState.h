// The state of the modifier keys and mouse buttons that comes with keyboard and mouse events.
#pragma once
#include <cstdint>
#include <initializer_list>

enum TShiftStateFlag
{
    ssShift,
    ssAlt,
    ssCtrl,
    ssLeft,
    ssRight,
    ssMiddle,
    ssDouble,
};

// A set of the flags: s << ssCtrl adds, s >> ssCtrl removes, s.Contains(ssCtrl) asks.
class TShiftState
{
  public:
    TShiftState() = default;
    TShiftState(std::initializer_list<TShiftStateFlag> flags)
    {
        for (TShiftStateFlag f : flags)
            m_bits |= Bit(f);
    }
    TShiftState& operator<<(TShiftStateFlag f)
    {
        m_bits |= Bit(f);
        return *this;
    }
    TShiftState& operator>>(TShiftStateFlag f)
    {
        m_bits &= uint8_t(~Bit(f));
        return *this;
    }
    bool Contains(TShiftStateFlag f) const { return (m_bits & Bit(f)) != 0; }
    bool Empty() const { return m_bits == 0; }
    void Clear() { m_bits = 0; }
    bool operator==(const TShiftState& o) const { return m_bits == o.m_bits; }
    bool operator!=(const TShiftState& o) const { return m_bits != o.m_bits; }

  private:
    static uint8_t Bit(TShiftStateFlag f) { return uint8_t(1u << unsigned(f)); }
    uint8_t m_bits = 0;
};
