// A vertical slider over a column of 256 preview colours: the owner fills the colours so that the
// column shows what each position 0..255 would give. Moving the position redraws only the marker
// and the one row under it.
#pragma once
#include "TCustomControl.h"
#include "windows.h"

#include <array>
#include <cstdint>

// A colour in red-low order shown through the 768-byte gamma curves (each byte through its own
// channel's curve); null shows it unchanged.
uint32_t ColorRefThroughGamma(uint32_t colorRef, const unsigned char* table);

class TColorBar : public TCustomControl
{
  public:
    // The private message that draws the column and the marker on the bar's canvas.
    static constexpr UINT kRedrawMessage = WM_APP + 100;

    explicit TColorBar(TComponent* owner);
    ~TColorBar() override;
    AnsiString ClassName() const override { return "TColorBar"; }

    int GetPosition() const { return m_position; }
    // Held to 0..255.
    void SetPosition(int value);
    // Redraws the column and the marker; owners call it after changing Entries.
    void RedrawGradient();

    // Row y of the client area for a position, and the position a row picks (held to 0..255).
    int RowOf(int position) const;
    int PositionAt(int y) const;

    // The preview colours, red in the low byte; entry i is shown at the row of position i.
    std::array<uint32_t, 256> Entries;

    TNotifyEvent OnChange;

  protected:
    void Paint() override;
    void WndProc(TMessage& message) override;
    // The press and drag steps raise OnMouseDown and OnMouseMove themselves.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;

  private:
    void DrawGradient();
    void DrawMarker();
    void EraseMarker();
    void DrawArrow(TColor color, int y);
    void PickAt(int y);

    bool m_dragging = false;
    int m_position = 128;
    int m_margin = 4;
};
