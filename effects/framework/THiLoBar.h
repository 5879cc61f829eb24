// A strip with two triangular markers for a low and a high tone level (0 to 255), dragged with the
// mouse. The low marker is filled, the high one hollow; the levels are independent, so the low one
// may stand above the high one. The level-balance panel puts one above and one below its histogram.
#pragma once
#include "TCustomControl.h"
#include "windows.h"

class THiLoBar : public TCustomControl
{
  public:
    // Pixels kept free at each end, so that a marker at level 0 or 255 shows whole.
    static constexpr int kMargin = 5;

    explicit THiLoBar(TComponent* owner);
    ~THiLoBar() override;
    AnsiString ClassName() const override { return "THiLoBar"; }

    int GetPositionLo() const { return m_lo; }
    int GetPositionHi() const { return m_hi; }
    bool GetDown() const { return m_down; }
    // Each clamps to 0..255 and repaints at once; setting a level never fires OnChange.
    void SetPositionLo(int value);
    void SetPositionHi(int value);
    // Markers pointing down rather than up; repaints when it changes.
    void SetDown(bool value);

    // The column of the marker of a level, and the level a mouse column picks (clamped).
    int ColumnOf(int level) const;
    int LevelAt(int column) const;

    // Fired by every press and by every drag step of a grabbed marker.
    TNotifyEvent OnChange;

  protected:
    void Paint() override;
    void WndProc(TMessage& message) override;

  private:
    enum class Marker
    {
        None,
        Low,
        High
    };

    void DrawMarker(int level, bool filled);
    // Row y of a marker pointing up, mirrored for markers pointing down.
    int Row(int y) const;
    void Press(int x);
    void Drag(int x);

    int m_lo = 0;
    int m_hi = 255;
    bool m_down = false;
    Marker m_dragged = Marker::None;
};
