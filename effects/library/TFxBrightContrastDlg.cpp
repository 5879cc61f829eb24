#include "TFxBrightContrastDlg.h"

#include "FxBrightContrast.h"
#include "RStr.h"
#include "TFloatEdit.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kBrightnessId = 49556;
const int kContrastId = 49648;
const int kGammaId = 49524;

TTrackBar* MakeBar(TFxBrightContrastDlg* panel, int top, int minimum, int maximum, int frequency)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(0, top, 169, 25);
    // The maximum first: a minimum above the current maximum is refused.
    bar->SetMax(maximum);
    bar->SetMin(minimum);
    bar->SetFrequency(frequency);
    bar->SetPageSize(16);
    return bar;
}

TIntEdit* MakeIntEdit(TFxBrightContrastDlg* panel, int top, int tabOrder, int minimum, int maximum)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(164, top, 33, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(maximum);
    edit->SetMin(minimum);
    return edit;
}

TLabel* MakeLabel(TFxBrightContrastDlg* panel, int top, int width, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(8, top, width, 13);
    label->SetCaption(LoadRStr(stringId) + ":");
    return label;
}

// The bar position of a gamma: hundredths, truncated.
int GammaPosition(float gamma)
{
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

    Label1 = MakeLabel(this, 6, 46, kBrightnessId);
    BrightBar = MakeBar(this, 20, -255, 255, 32);
    BrightBar->SetLineSize(2);
    Label2 = MakeLabel(this, 50, 42, kContrastId);
    ContrastBar = MakeBar(this, 64, -128, 127, 16);
    Label3 = MakeLabel(this, 94, 39, kGammaId);
    GammaBar = MakeBar(this, 108, 25, 250, 10);

    BrightEdit = MakeIntEdit(this, 20, 3, -255, 255);
    ContrastEdit = MakeIntEdit(this, 64, 4, -128, 127);
    GammaEdit = new TFloatEdit(this);
    GammaEdit->SetParent(this);
    GammaEdit->SetBounds(164, 108, 33, 21);
    GammaEdit->SetTabOrder(5);
    GammaEdit->SetMax(2.5f);
    GammaEdit->SetMin(0.25f);

    BrightBar->OnChange = [this](TObject*) { BrightBarChange(); };
    BrightEdit->OnChange = [this](TObject*) { BrightEditChange(); };
    ContrastBar->OnChange = [this](TObject*) { ContrastBarChange(); };
    ContrastEdit->OnChange = [this](TObject*) { ContrastEditChange(); };
    GammaBar->OnChange = [this](TObject*) { GammaBarChange(); };
    GammaEdit->OnChange = [this](TObject*) { GammaEditChange(); };

    HideTrackBarSelection(BrightBar->GetHandle());
    HideTrackBarSelection(ContrastBar->GetHandle());
    HideTrackBarSelection(GammaBar->GetHandle());
}

void TFxBrightContrastDlg::UpdateControls()
{
    m_updating = true;
    BrightBar->SetPosition(m_effect->Brightness);
    BrightEdit->SetPosition(m_effect->Brightness);
    ContrastBar->SetPosition(m_effect->Contrast);
    ContrastEdit->SetPosition(m_effect->Contrast);
    GammaBar->SetPosition(GammaPosition(m_effect->Gamma));
    GammaEdit->SetPosition(m_effect->Gamma);
    m_updating = false;
}

void TFxBrightContrastDlg::BrightBarChange()
{
    if (m_updating)
        return;
    m_effect->Brightness = BrightBar->GetPosition();
    BrightEdit->SetPosition(m_effect->Brightness);
    ParamsChanged();
}

void TFxBrightContrastDlg::BrightEditChange()
{
    if (m_updating)
        return;
    m_effect->Brightness = BrightEdit->GetPosition();
    m_updating = true;
    BrightBar->SetPosition(m_effect->Brightness);
    m_updating = false;
    ParamsChanged();
}

void TFxBrightContrastDlg::ContrastBarChange()
{
    if (m_updating)
        return;
    m_effect->Contrast = ContrastBar->GetPosition();
    ContrastEdit->SetPosition(m_effect->Contrast);
    ParamsChanged();
}

void TFxBrightContrastDlg::ContrastEditChange()
{
    if (m_updating)
        return;
    m_effect->Contrast = ContrastEdit->GetPosition();
    m_updating = true;
    ContrastBar->SetPosition(m_effect->Contrast);
    m_updating = false;
    ParamsChanged();
}

void TFxBrightContrastDlg::GammaBarChange()
{
    if (m_updating)
        return;
    m_effect->Gamma = float(GammaBar->GetPosition()) * 0.01f;
    GammaEdit->SetPosition(m_effect->Gamma);
    ParamsChanged();
}

// The typed value as it was typed: a typed 1 keeps the effect neutral. The bar only shows it.
void TFxBrightContrastDlg::GammaEditChange()
{
    if (m_updating)
        return;
    m_effect->Gamma = GammaEdit->GetPosition();
    m_updating = true;
    GammaBar->SetPosition(GammaPosition(m_effect->Gamma));
    m_updating = false;
    ParamsChanged();
}
