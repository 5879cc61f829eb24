// A plain VCL edit for a floating-point value within Min..Max, shown with two decimals in the
// user's notation. What the user types is examined only when the field loses the focus or Enter
// is pressed in it.
#pragma once
#include "TCustomEdit.h"

class TFloatEdit : public TCustomEdit
{
  public:
    explicit TFloatEdit(TComponent* owner);
    ~TFloatEdit() override;
    AnsiString ClassName() const override { return "TFloatEdit"; }

    float GetPosition() const { return m_position; }
    void SetPosition(float value);
    float GetMax() const { return m_max; }
    void SetMax(float value);
    float GetMin() const { return m_min; }
    void SetMin(float value);

    // Called after the field was left (or Enter pressed) with a number in it; never when code sets
    // the position.
    TNotifyEvent OnChange;

    // At most four significant digits, written with two decimals; exponent form from five digits
    // before the separator on.
    static AnsiString FormatValue(float value);

  protected:
    void WndProc(TMessage& message) override;

  private:
    void ShowPosition();
    bool Exit();

    float m_position = 0;
    float m_max = 100;
    float m_min = 0;
};
