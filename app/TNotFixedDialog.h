// The question of an effect session whether to apply its effect before it ends: Apply, Do not
// apply or Cancel (the session goes on), and a check box whether the paint layer is kept for the
// next effect, which mirrors the configuration's remembered value.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <memory>

class GcButton;
class GcCheckBox;
class GcImage;
class TLabel;

class TNotFixedDialog : public DialogSkinForm
{
  public:
    // Modal results.
    enum : int
    {
        ResultCancel = 2,
        ResultApply = 6,
        ResultDoNotApply = 7
    };

    // painted: the effect was painted on through a paint mask. showCheckBox: the user may keep the
    // paint layer for the next effect.
    TNotFixedDialog(TComponent* owner, const GString& effectName, bool painted, bool showCheckBox);
    ~TNotFixedDialog() override;
    AnsiString ClassName() const override { return "TNotFixedDialog"; }

    // The question, with the effect's name in single quotes.
    GString GetText() const;

    void ButtonClick(GcButton* button);

    // None when the skins have no warning icon.
    std::unique_ptr<GcImage> Image1;
    TLabel* Label1 = nullptr;
    std::unique_ptr<GcCheckBox> CheckBox;
    std::unique_ptr<GcButton> ApplyButton;
    std::unique_ptr<GcButton> DoNotApplyButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void FormShow();
    void FormClose();

    GString m_text;
};
