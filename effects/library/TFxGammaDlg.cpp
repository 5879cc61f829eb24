#include "TFxGammaDlg.h"

#include "FxGamma.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TFloatEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

#include <algorithm>

namespace
{
const int kRedId = 49960;
const int kGreenId = 49549;
const int kBlueId = 49338;
const int kConnectId = 49623;
constexpr float kMinGamma = 0.25f;
constexpr float kMaxGamma = 7.0f;

TTrackBar* MakeBar(TFxGammaDlg* panel, int top)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(0, top, 169, 25);
    bar->SetMax(700);
    bar->SetMin(25);
    bar->SetFrequency(25);
    bar->SetPageSize(10);
    return bar;
}

TFloatEdit* MakeEdit(TFxGammaDlg* panel, int top, int tabOrder)
{
    TFloatEdit* edit = new TFloatEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(168, top, 33, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(kMaxGamma);
    edit->SetMin(kMinGamma);
    return edit;
}

TLabel* MakeLabel(TFxGammaDlg* panel, int top, int width, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(12, top, width, 13);
    label->SetCaption(LoadRStr(stringId) + ":");
    return label;
}

// The bar position of a gamma: hundredths, truncated.
int Position(float gamma)
{
    return int(gamma * 100.0f);
}
} // namespace

TFxGammaDlg::TFxGammaDlg(FxGamma* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 167);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = MakeLabel(this, 2, 20, kRedId);
    RedBar = MakeBar(this, 20);
    Label2 = MakeLabel(this, 50, 26, kGreenId);
    GreenBar = MakeBar(this, 68);
    Label3 = MakeLabel(this, 98, 24, kBlueId);
    BlueBar = MakeBar(this, 116);
    RedEdit = MakeEdit(this, 20, 4);
    GreenEdit = MakeEdit(this, 68, 5);
    BlueEdit = MakeEdit(this, 116, 6);
    Channels = new TCheckBox(this);
    Channels->SetParent(this);
    Channels->SetBounds(8, 144, 185, 17);
    Channels->SetCaption(LoadRStr(kConnectId));
    Channels->SetChecked(true);

    RedBar->OnChange = [this](TObject*) { RedBarChange(); };
    GreenBar->OnChange = [this](TObject*) { GreenBarChange(); };
    BlueBar->OnChange = [this](TObject*) { BlueBarChange(); };
    RedEdit->OnChange = [this](TObject*) { RedEditChange(); };
    GreenEdit->OnChange = [this](TObject*) { GreenEditChange(); };
    BlueEdit->OnChange = [this](TObject*) { BlueEditChange(); };
    Channels->OnClick = [this](TObject*) { ChannelsClick(); };

    HideTrackBarSelection(RedBar->GetHandle());
    HideTrackBarSelection(GreenBar->GetHandle());
    HideTrackBarSelection(BlueBar->GetHandle());
}

float& TFxGammaDlg::Gamma(int channel)
{
    return channel == kRed ? m_effect->Red : channel == kGreen ? m_effect->Green : m_effect->Blue;
}

TTrackBar* TFxGammaDlg::Bar(int channel)
{
    return channel == kRed ? RedBar : channel == kGreen ? GreenBar : BlueBar;
}

TFloatEdit* TFxGammaDlg::Edit(int channel)
{
    return channel == kRed ? RedEdit : channel == kGreen ? GreenEdit : BlueEdit;
}

void TFxGammaDlg::UpdateControls()
{
    m_updating = true;
    Channels->SetChecked(m_effect->Bind);
    for (int c = kRed; c <= kBlue; ++c)
    {
        Bar(c)->SetPosition(Position(Gamma(c)));
        Edit(c)->SetPosition(Gamma(c));
    }
    m_updating = false;
}

void TFxGammaDlg::BarChange(int channel)
{
    if (m_updating)
        return;
    const float old = Gamma(channel);
    Gamma(channel) = float(Bar(channel)->GetPosition()) * 0.01f;
    Edit(channel)->SetPosition(Gamma(channel));
    MoveLinked(channel, Gamma(channel) - old);
    ParamsChanged();
}

// What was typed stays as typed; the bar only shows it.
void TFxGammaDlg::EditChange(int channel)
{
    if (m_updating)
        return;
    const float old = Gamma(channel);
    Gamma(channel) = Edit(channel)->GetPosition();
    m_updating = true;
    Bar(channel)->SetPosition(Position(Gamma(channel)));
    m_updating = false;
    MoveLinked(channel, Gamma(channel) - old);
    ParamsChanged();
}

// A linked channel goes through its edit (which keeps it within 0.25..7) and then its bar, so it
// ends in whole hundredths.
void TFxGammaDlg::MoveLinked(int channel, float change)
{
    if (!m_effect->Bind)
        return;
    m_updating = true;
    for (int other = kRed; other <= kBlue; ++other)
    {
        if (other == channel)
            continue;
        TFloatEdit* edit = Edit(other);
        edit->SetPosition(Gamma(other) + change);
        Bar(other)->SetPosition(Position(edit->GetPosition()));
        Gamma(other) = std::clamp(float(Bar(other)->GetPosition()) * 0.01f, kMinGamma, kMaxGamma);
    }
    m_updating = false;
}

// Nothing in the picture depends on the link, so no change is reported.
void TFxGammaDlg::ChannelsClick()
{
    m_effect->Bind = Channels->GetChecked();
}
