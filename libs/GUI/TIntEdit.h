// A plain VCL edit for an integer within Min..Max. What the user types is examined only when the
// field loses the focus or Enter is pressed in it; a text that is no number brings the previous
// value back.
#pragma once
#include "TCustomEdit.h"

#include <cstdint>

class TIntEdit : public TCustomEdit
{
  public:
    explicit TIntEdit(TComponent* owner);
    ~TIntEdit() override;
    AnsiString ClassName() const override { return "TIntEdit"; }

    int32_t GetPosition() const { return m_position; }
    void SetPosition(int32_t value);
    int32_t GetMax() const { return m_max; }
    void SetMax(int32_t value);
    int32_t GetMin() const { return m_min; }
    void SetMin(int32_t value);

    // Called after the field was left (or Enter pressed) with a number in it; never when code sets
    // the position.
    TNotifyEvent OnChange;

  protected:
    void WndProc(TMessage& message) override;

  private:
    void ShowPosition();
    // False when the base must not see the message.
    bool Exit();

    bool m_updating = false;
    int32_t m_position = 0;
    int32_t m_max = 100;
    int32_t m_min = 0;
};
