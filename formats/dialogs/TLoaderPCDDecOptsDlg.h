// The resolution asked before a Photo CD picture is opened: five buttons, Base/16 (1) to 16 Base
// (5); the two largest are disabled when the decoder's "LimitResolution" is set.
#pragma once
#include "TLoaderOptionsDlg.h"

class TLoaderPCDDecOptsDlg : public TLoaderOptionsDlg
{
  public:
    explicit TLoaderPCDDecOptsDlg(GParamSet& options);

    // The checked button, 1 to 5; 0 when none is.
    int GetCheckedButton() const { return m_checked; }
    // Checks one button (and unchecks the others); disabled buttons cannot be checked.
    void CheckButton(int number);
    bool IsButtonEnabled(int number) const { return number >= 1 && number <= (m_limited ? 3 : 5); }

  protected:
    void ReadOptions() override;
    void WriteOptions() override;

  private:
    int m_checked = 0;
    bool m_limited = false;
};
