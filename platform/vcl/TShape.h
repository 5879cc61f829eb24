// A windowless rectangle, rounded rectangle or ellipse drawn with its own Pen and Brush.
#pragma once
#include "ExtCtrls.h"
#include "TBrush.h"
#include "TGraphicControl.h"
#include "TPen.h"

class TShape : public TGraphicControl
{
  public:
    explicit TShape(TComponent* owner);
    ~TShape() override;
    AnsiString ClassName() const override { return "TShape"; }

    TShapeType GetShape() const { return m_shape; }
    void SetShape(TShapeType value);
    // Changing either repaints the shape.
    TPen* GetPen() { return &m_pen; }
    TBrush* GetBrush() { return &m_brush; }
    void SetPen(const TPen* pen) { m_pen.Assign(*pen); }
    void SetBrush(const TBrush* brush) { m_brush.Assign(*brush); }

  protected:
    void Paint() override;

  private:
    TShapeType m_shape = stRectangle;
    TPen m_pen;
    TBrush m_brush;
};
