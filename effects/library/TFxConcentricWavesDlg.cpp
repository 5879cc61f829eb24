#include "TFxConcentricWavesDlg.h"

#include "ComCtrls.h"
#include "FxConcentricWaves.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kCaptionId = 49653;
const int kWavelengthId = 50179;
const int kAmplitudeId = 49224;
const int kHighQualityId = 49578;

TLabel* MakeLabel(TFxConcentricWavesDlg* panel, int top, int width, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(16, top, width, 13);
    label->SetCaption(LoadRStr(stringId) + ":");
    return label;
}

TTrackBar* MakeBar(TFxConcentricWavesDlg* panel, int top, int minimum)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(4, top, 157, 33);
    bar->SetMin(minimum);
    bar->SetMax(100);
    bar->SetFrequency(5);
    bar->SetTickMarks(tmTopLeft);
    return bar;
}

TIntEdit* MakeEdit(TFxConcentricWavesDlg* panel, int top, int minimum, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(164, top, 33, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(100);
    edit->SetMin(minimum);
    return edit;
}
} // namespace

TFxConcentricWavesDlg::TFxConcentricWavesDlg(FxConcentricWaves* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 125);
    SetCaption(LoadRStr(kCaptionId));

    Label1 = MakeLabel(this, 2, 62, kWavelengthId);
    WaveBar = MakeBar(this, 16, 1);
    WaveBar->SetPageSize(10);
    WaveEdit = MakeEdit(this, 24, 1, 3);
    Label2 = MakeLabel(this, 48, 49, kAmplitudeId);
    AmpBar = MakeBar(this, 64, 0);
    AmpEdit = MakeEdit(this, 72, 0, 4);
    HQBox = new TCheckBox(this);
    HQBox->SetParent(this);
    HQBox->SetBounds(16, 104, 97, 17);
    HQBox->SetCaption(LoadRStr(kHighQualityId));

    WaveBar->OnChange = [this](TObject*) { WaveBarChange(); };
    WaveEdit->OnChange = [this](TObject*) { WaveEditChange(); };
    AmpBar->OnChange = [this](TObject*) { AmpBarChange(); };
    AmpEdit->OnChange = [this](TObject*) { AmpEditChange(); };
    HQBox->OnClick = [this](TObject*) { HQBoxClick(); };

    HideTrackBarSelection(WaveBar->GetHandle());
    HideTrackBarSelection(AmpBar->GetHandle());
}

void TFxConcentricWavesDlg::UpdateControls()
{
    WaveBar->SetPosition(m_effect->Wave);
    WaveEdit->SetPosition(m_effect->Wave);
    AmpBar->SetPosition(m_effect->Amplitude);
    AmpEdit->SetPosition(m_effect->Amplitude);
    HQBox->SetChecked(m_effect->HQ);
}

void TFxConcentricWavesDlg::WaveBarChange()
{
    m_effect->Wave = WaveBar->GetPosition();
    WaveEdit->SetPosition(m_effect->Wave);
    ParamsChanged();
}

void TFxConcentricWavesDlg::WaveEditChange()
{
    m_effect->Wave = WaveEdit->GetPosition();
    WaveBar->SetPosition(m_effect->Wave);
    ParamsChanged();
}

void TFxConcentricWavesDlg::AmpBarChange()
{
    m_effect->Amplitude = AmpBar->GetPosition();
    AmpEdit->SetPosition(m_effect->Amplitude);
    ParamsChanged();
}

void TFxConcentricWavesDlg::AmpEditChange()
{
    m_effect->Amplitude = AmpEdit->GetPosition();
    AmpBar->SetPosition(m_effect->Amplitude);
    ParamsChanged();
}

void TFxConcentricWavesDlg::HQBoxClick()
{
    m_effect->HQ = HQBox->GetChecked();
    ParamsChanged();
}
