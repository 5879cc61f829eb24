// The class library's brush: colour and style (solid, clear, hatched). The HBRUSH is made on
// first use and made anew after a change; OnChange tells the owning canvas.
#pragma once
#include "TColor.h"

#include <functional>

enum TBrushStyle
{
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross,
};

class TBrush
{
  public:
    TBrush() = default;
    ~TBrush();
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    TColor GetColor() const { return m_color; }
    // Colour clNone makes the brush clear, as the class library does.
    void SetColor(TColor color);
    TBrushStyle GetStyle() const { return m_style; }
    void SetStyle(TBrushStyle style);

    HBRUSH GetHandle();
    void Assign(const TBrush& source);

    std::function<void()> OnChange;

  private:
    void Changed();
    void FreeHandle();

    TColor m_color = clWhite;
    TBrushStyle m_style = bsSolid;
    HBRUSH m_handle = nullptr;
};
