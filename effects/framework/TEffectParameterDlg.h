// The effect parameter panel: the panel at the top of the main window's east side that shows the
// parameters of the effect being edited. It stays hidden until an effect session shows it.
#pragma once
#include "GcForm.h"

class TEffectParameterDlg : public GcForm
{
  public:
    // The panel's width in the east column.
    static constexpr int kWidth = 220;

    explicit TEffectParameterDlg(GcComponent* owner);
    ~TEffectParameterDlg() override;
};
