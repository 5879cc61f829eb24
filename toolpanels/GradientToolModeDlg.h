// The settings of the gradient tool that shape a gradient fill: the fill shape, repetitions,
// the colour limit and the repeat (mirror) option. A new panel reads fill mode 0, repetitions 0,
// colour limit off with a count of 255 and repeat off.
#pragma once
#include "GradientFill.h"

class GradientToolModeDlg
{
  public:
    // Fill shapes.
    enum
    {
        FillLinear = 0,
        FillCircular = 1,
        FillConical = 2,
        FillSquare = 3,
        FillRectangle = 4
    };

    GradientToolModeDlg() = default;
    virtual ~GradientToolModeDlg() = default;

    // 0 linear, 1 circular, 2 conical, 3 square, 4 rectangle; any other index gives 0.
    int GetFillMode() const
    {
        return m_fillMode >= FillLinear && m_fillMode <= FillRectangle ? m_fillMode : 0;
    }
    void SetFillMode(int mode) { m_fillMode = mode; }
    int GetRepetitions() const { return m_repetitions; }
    void SetRepetitions(int repetitions) { m_repetitions = repetitions; }
    // The gradient is sampled into GetMaxColors colours when the limit is on.
    bool IsMaxColors() const { return m_maxColorsOn; }
    int GetMaxColors() const { return m_maxColors; }
    void SetMaxColors(bool on, int count)
    {
        m_maxColorsOn = on;
        m_maxColors = count;
    }
    // Positions before the start are mirrored rather than held at the ends.
    bool IsRepeat() const { return m_repeat; }
    void SetRepeat(bool repeat) { m_repeat = repeat; }

    // The settings with the program-wide current gradient, as a layer's gradient fill takes them.
    GradientFill GetFill() const;

  private:
    int m_fillMode = 0;
    int m_repetitions = 0;
    bool m_maxColorsOn = false;
    int m_maxColors = 255;
    bool m_repeat = false;
};
