// A progress bar on the platform's "msctls_progress32". Position stays within Min..Max; StepIt
// moves on by Step and starts over from Min once it passes Max.
#pragma once
#include "ComCtrls.h"
#include "TWinControl.h"

class TProgressBar : public TWinControl
{
  public:
    explicit TProgressBar(TComponent* owner);
    AnsiString ClassName() const override { return "TProgressBar"; }

    int GetMin() const { return m_min; }
    void SetMin(int value);
    int GetMax() const { return m_max; }
    void SetMax(int value);
    int GetPosition() const { return m_position; }
    void SetPosition(int value);
    int GetStep() const { return m_step; }
    void SetStep(int value) { m_step = value; }
    bool GetSmooth() const { return m_smooth; }
    void SetSmooth(bool value);
    TProgressBarOrientation GetOrientation() const { return m_orientation; }
    void SetOrientation(TProgressBarOrientation value);

    void StepIt();
    // Moves by delta, held within the range.
    void StepBy(int delta) { SetPosition(m_position + delta); }

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

  private:
    void UpdateWindow();

    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_step = 10;
    bool m_smooth = false;
    TProgressBarOrientation m_orientation = pbHorizontal;
};
