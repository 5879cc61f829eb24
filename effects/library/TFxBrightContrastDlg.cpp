/*
 * Builds three slider and edit pairs for an effect. Brightness and contrast are bound by key and
 * left to the base class, while gamma, a fraction, is wired by hand between a whole-number bar and
 * a float edit. While a SettingControls object lives, the gamma handlers take changes for the
 * panel's own and return, so the two gamma controls cannot feed each other.
 */
#include "TFxBrightContrastDlg.h"

#include "FxBrightContrast.h"
#include "TFloatEdit.h"
#include "TTrackBar.h"

namespace
{
const int kBrightnessId = 49556;
const int kContrastId = 49648;
const int kGammaId = 49524;

// The bar position of a gamma: hundredths, truncated.
int GammaPosition(float gamma)
{
    // For example 1.239 gives 123.9 and so position 123.
    return int(gamma * 100.0f);
}
} // namespace

TFxBrightContrastDlg::TFxBrightContrastDlg(FxBrightContrast* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 138);
    SetCaption(effect->GetDisplayName().GetData());
    // A refresh never rewrites a parameter (the gamma bar shows hundredths).
    IgnoreOwnChanges();

    Label1 = AddLabel(8, 6, 46, FieldCaption(kBrightnessId));
    BrightBar = AddTrackBar(0, 20, 169, 25, "Brightness", 32);
    BrightBar->SetPageSize(16);
    BrightBar->SetLineSize(2);
    Label2 = AddLabel(8, 50, 42, FieldCaption(kContrastId));
    ContrastBar = AddTrackBar(0, 64, 169, 25, "Contrast", 16);
    ContrastBar->SetPageSize(16);
    Label3 = AddLabel(8, 94, 39, FieldCaption(kGammaId));
    // The bar runs from 25 to 250 hundredths, the same span as the edit's 0.25 to 2.5, so the two
    // must be changed together.
    GammaBar = AddTrackBar(0, 108, 169, 25, 25, 250, 10);
    GammaBar->SetPageSize(16);

    BrightEdit = AddIntEdit(164, 20, 33, "Brightness", 3);
    ContrastEdit = AddIntEdit(164, 64, 33, "Contrast", 4);
    GammaEdit = AddFloatEdit(164, 108, 33, 0.25f, 2.5f, 5);

    BindBar("Brightness", BrightBar, BrightEdit);
    BindBar("Contrast", ContrastBar, ContrastEdit);
    GammaBar->OnChange = [this](TObject*) { GammaBarChange(); };
    GammaEdit->OnChange = [this](TObject*) { GammaEditChange(); };
    HideTrackBarSelection(GammaBar->GetHandle());
}

void TFxBrightContrastDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    const SettingControls setting(this);
    GammaBar->SetPosition(GammaPosition(m_effect->Gamma));
    GammaEdit->SetPosition(m_effect->Gamma);
}

void TFxBrightContrastDlg::GammaBarChange()
{
    if (IsOwnChange())
        return;
    // The reverse of GammaPosition: position 125 is stored as 1.25.
    m_effect->Gamma = float(GammaBar->GetPosition()) * 0.01f;
    GammaEdit->SetPosition(m_effect->Gamma);
    ParamsChanged();
}

// The typed value as it was typed: a typed 1 keeps the effect neutral. The bar only shows it.
void TFxBrightContrastDlg::GammaEditChange()
{
    if (IsOwnChange())
        return;
    m_effect->Gamma = GammaEdit->GetPosition();
    {
        const SettingControls setting(this);
        // Without the guard the bar's report would run GammaBarChange and store the bar's rounded
        // value: a typed 1.239 would become 1.23. The block ends the guard before ParamsChanged.
        GammaBar->SetPosition(GammaPosition(m_effect->Gamma));
    }
    ParamsChanged();
}
