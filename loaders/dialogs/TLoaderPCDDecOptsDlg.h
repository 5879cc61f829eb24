// The resolution asked before a Photo CD picture is opened: five buttons, Base/16 (1) to 16 Base
// (5); the two largest are disabled when the decoder's "LimitResolution" is set.
#pragma once
#include "TLoaderOptionsDlg.h"

#include <array>

class TObject;
class TRadioButton;

class TLoaderPCDDecOptsDlg : public TLoaderOptionsDlg
{
  public:
    explicit TLoaderPCDDecOptsDlg(GParamSet& options);

    // The checked button, 1 to 5; 0 when none is.
    int GetCheckedButton() const { return m_checked; }
    // Checks one button (and unchecks the others); disabled buttons cannot be checked.
    void CheckButton(int number);
    bool IsButtonEnabled(int number) const { return number >= 1 && number <= LargestEnabled(); }
    // Button 1 to 5 while the window is up.
    TRadioButton* GetButton(int number) const;

    void Res1Click(TObject* sender);
    void Res2Click(TObject* sender);
    void Res3Click(TObject* sender);
    void Res4Click(TObject* sender);
    void Res5Click(TObject* sender);

  protected:
    void ReadOptions() override;
    void WriteOptions() override;
    std::unique_ptr<TLoaderOptionsForm> BuildForm() override;
    void ShowInControls() override;
    void TakeFromControls() override;
    void ForgetControls() override { m_buttons.fill(nullptr); }

  private:
    int LargestEnabled() const { return m_limited ? 3 : 5; }
    // A click on a button: it alone stays checked.
    void ResClick(int number);

    int m_checked = 0;
    bool m_limited = false;
    std::array<TRadioButton*, 5> m_buttons{};
};
