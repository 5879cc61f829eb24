/*
 * Asks what to do with an unapplied effect and reports the answer as the modal result. The
 * constructor builds everything; the three buttons share one click handler, and each carries its
 * own result in its flags. The check box is loaded from the configuration when the dialog is shown
 * and written back when it closes, whichever button was used.
 */
#include "TNotFixedDialog.h"

#include "GFormSkin.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "GcCheckBox.h"
#include "GcImage.h"
#include "MainFormSettings.h"
#include "RStr.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "TLabel.h"

namespace
{

constexpr int kTitle = 49190;
constexpr int kPaintedQuestion = 50197;
constexpr int kQuestion = 50198;
constexpr int kKeepPaintLayer = 49713;
constexpr int kKeepPaintLayerHint = 49382;
constexpr int kApply = 49232;
constexpr int kDoNotApply = 50436;
constexpr int kCancel = 49185;

} // namespace

TNotFixedDialog::TNotFixedDialog(TComponent* owner, const GString& effectName, bool painted,
                                 bool showCheckBox)
    : DialogSkinForm(owner)
{
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(346);
    SetClientHeight(101);
    PlaceOverMainWindow();
    TCustomForm::SetPosition(poMainFormCenter);
    SetCaption(LoadRStrGString(kTitle));

    GString quoted("'");
    quoted += effectName;
    quoted += "'";
    // The painted flag only picks the wording; both questions get the quoted name, so an effect
    // called Blur appears as 'Blur'.
    m_text = FormatRStr(painted ? kPaintedQuestion : kQuestion, quoted);

    SkinSrv* skins = SkinSrv::GetInstance();
    GFormSkin* controls = skins ? skins->GetControlsSkin() : nullptr;
    // Without a skin service, a controls skin or the icon in it, Image1 stays null and the text
    // keeps its place.
    if (GBitmap* icon = controls ? controls->GetSnippet("IconExclamation") : nullptr)
    {
        Image1 = std::make_unique<GcImage>(nullptr, icon);
        Image1->SetParentWindow(this);
        Image1->SetBounds(8, 8, 32, 32);
        Image1->Show();
    }

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    // The label keeps its fixed bounds, and a long effect name wraps inside them.
    Label1->SetAutoSize(false);
    Label1->SetWordWrap(true);
    Label1->SetBounds(48, 8, 297, 33);
    Label1->SetCaption(m_text.GetData());

    CheckBox = std::make_unique<GcCheckBox>(nullptr);
    CheckBox->SetParentWindow(this);
    CheckBox->SetBounds(48, 42, 297, 25);
    CheckBox->SetCaption(LoadRStrGString(kKeepPaintLayer));
    CheckBox->SetHint(LoadRStrGString(kKeepPaintLayerHint));
    // The box paints its own background: the dialog's colour.
    CheckBox->SetBackgroundColor(g_skinColors[kDialogBgColor]);
    // Hidden rather than left out, so that FormShow and FormClose can use the box without a check.
    CheckBox->SetVisible(showCheckBox);

    // Makes one button of the bottom row; only its left edge, text and result differ from the
    // others. The caller takes ownership.
    auto makeButton = [this](int left, int textId, int result)
    {
        auto button = std::make_unique<GcButton>(nullptr);
        button->SetParentWindow(this);
        button->SetBounds(left, 72, 100, 25);
        button->SetCaption(LoadRStrGString(textId));
        // The modal result travels in the button's flags, where ButtonClick finds it.
        button->SetFlags(static_cast<uint32_t>(result));
        button->SetOnClick(
            new GFunctor1_void<TNotFixedDialog, GcButton*>(this, &TNotFixedDialog::ButtonClick));
        button->Show();
        return button;
    };
    // Buttons 100 wide at 8, 124 and 240 leave gaps of 16 and end at 340, inside the client width
    // of 346.
    ApplyButton = makeButton(8, kApply, ResultApply);
    DoNotApplyButton = makeButton(124, kDoNotApply, ResultDoNotApply);
    CancelButton = makeButton(240, kCancel, ResultCancel);

    OnShow = [this](TObject*) { FormShow(); };
    OnClose = [this](TObject*, TCloseAction&) { FormClose(); };
}

TNotFixedDialog::~TNotFixedDialog()
{
    // The skinned components go before the window they lie on.
    CancelButton.reset();
    DoNotApplyButton.reset();
    ApplyButton.reset();
    CheckBox.reset();
    Image1.reset();
}

GString TNotFixedDialog::GetText() const
{
    return m_text;
}

void TNotFixedDialog::ButtonClick(GcButton* button)
{
    // No test of which button was clicked is needed; a further button would only need its result
    // in its flags.
    SetModalResult(static_cast<int>(button->GetFlags()));
}

// A hidden box takes the remembered value too, so that closing leaves it as it was.
void TNotFixedDialog::FormShow()
{
    CheckBox->SetChecked(g_config.keepPaintLayerAtEffectSwitch);
}

void TNotFixedDialog::FormClose()
{
    // Stored without looking at the modal result, so a changed check mark is kept after Cancel
    // too.
    g_config.keepPaintLayerAtEffectSwitch = CheckBox->IsChecked();
}
