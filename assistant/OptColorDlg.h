// Task page 3, "Optimize color", over the gamma effect the page's session has started: the
// automatic colour correction, and a colour wheel whose colour becomes the effect's red, green and
// blue gammas.
#pragma once
#include "TutorPageDlg.h"

class GcPanel;
class TColorWheel;
class TPanel;
class TObject;

class OptColorDlg : public TutorPageDlg
{
  public:
    static constexpr int kWheelSize = 129;

    // Raises ExGcDialogTemplateError when the template lacks the button.
    OptColorDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~OptColorDlg() override;

    int GetPageId() const override { return 3; }

    // The wheel's colour, as red, green and blue from 0 to 1, into the effect of the active
    // picture's current layer; nothing without such an effect.
    void WheelChange(TObject* sender);

    TColorWheel* GetWheel() const { return m_wheel; }
    GcPanel* GetWheelHost() const { return m_wheelHost; }

    GcButton* BtAutoColor = nullptr;

  private:
    // The VCL panel holds the wheel and goes after the component that hosts it.
    TPanel* m_wheelPanel = nullptr;
    TColorWheel* m_wheel = nullptr;
    GcPanel* m_wheelHost = nullptr;
};
