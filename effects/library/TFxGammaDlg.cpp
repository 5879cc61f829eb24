/*
 * Shows three gammas as sliders and edits and, while they are linked, passes a change in one on to
 * the other two. BarChange and EditChange store the new gamma, update the partner control, hand
 * the difference to MoveLinked and then report the change. Bars count hundredths and edits hold
 * the gamma itself, so a value sent through a bar loses its finer digits. SettingControls marks
 * changes made by the panel, which both handlers skip by asking IsOwnChange.
 */
#include "TFxGammaDlg.h"

#include "FxGamma.h"
#include "TCheckBox.h"
#include "TFloatEdit.h"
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

// The bar position of a gamma: hundredths, truncated.
int Position(float gamma)
{
    // A gamma of 1.239 gives position 123.
    return int(gamma * 100.0f);
}
} // namespace

TFxGammaDlg::TFxGammaDlg(FxGamma* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 167);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(12, 2, 20, FieldCaption(kRedId));
    // The bar range 25 to 700 is kMinGamma to kMaxGamma in hundredths; the two must be changed
    // together.
    RedBar = AddTrackBar(0, 20, 169, 25, 25, 700, 25);
    Label2 = AddLabel(12, 50, 26, FieldCaption(kGreenId));
    GreenBar = AddTrackBar(0, 68, 169, 25, 25, 700, 25);
    Label3 = AddLabel(12, 98, 24, FieldCaption(kBlueId));
    BlueBar = AddTrackBar(0, 116, 169, 25, 25, 700, 25);
    RedEdit = AddFloatEdit(168, 20, 33, kMinGamma, kMaxGamma, 4);
    GreenEdit = AddFloatEdit(168, 68, 33, kMinGamma, kMaxGamma, 5);
    BlueEdit = AddFloatEdit(168, 116, 33, kMinGamma, kMaxGamma, 6);
    Channels = AddCheckBox(8, 144, 185, kConnectId);
    Channels->SetChecked(true);

    // The channels move each other while linked: wired here rather than each to its parameter.
    for (int c = kRed; c <= kBlue; ++c)
    {
        Bar(c)->SetPageSize(10);
        Bar(c)->OnChange = [this, c](TObject*) { BarChange(c); };
        Edit(c)->OnChange = [this, c](TObject*) { EditChange(c); };
    }
    Channels->OnClick = [this](TObject*) { ChannelsClick(); };

    HideTrackBarSelection(RedBar->GetHandle());
    HideTrackBarSelection(GreenBar->GetHandle());
    HideTrackBarSelection(BlueBar->GetHandle());
    IgnoreOwnChanges();
}

float& TFxGammaDlg::Gamma(int channel)
{
    // Returns a reference into the effect, so assigning to the result changes the parameter
    // directly.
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
    // Without this guard the bar's event would write its truncated position back, turning 1.239
    // into 1.23.
    const SettingControls setting(this);
    Channels->SetChecked(m_effect->Bind);
    for (int c = kRed; c <= kBlue; ++c)
    {
        Bar(c)->SetPosition(Position(Gamma(c)));
        Edit(c)->SetPosition(Gamma(c));
    }
}

void TFxGammaDlg::BarChange(int channel)
{
    if (IsOwnChange())
        return;
    // Read before the new value is stored, since the linked channels move by the difference: from
    // 1.00 to 1.20 they each get 0.20.
    const float old = Gamma(channel);
    Gamma(channel) = float(Bar(channel)->GetPosition()) * 0.01f;
    Edit(channel)->SetPosition(Gamma(channel));
    MoveLinked(channel, Gamma(channel) - old);
    ParamsChanged();
}

// What was typed stays as typed; the bar only shows it.
void TFxGammaDlg::EditChange(int channel)
{
    if (IsOwnChange())
        return;
    const float old = Gamma(channel);
    Gamma(channel) = Edit(channel)->GetPosition();
    {
        // The braces end the guard right after the bar is set; MoveLinked takes its own.
        const SettingControls setting(this);
        Bar(channel)->SetPosition(Position(Gamma(channel)));
    }
    MoveLinked(channel, Gamma(channel) - old);
    ParamsChanged();
}

// A linked channel goes through its edit (which keeps it within 0.25..7) and then its bar, so it
// ends in whole hundredths.
void TFxGammaDlg::MoveLinked(int channel, float change)
{
    if (!m_effect->Bind)
        return;
    const SettingControls setting(this);
    for (int other = kRed; other <= kBlue; ++other)
    {
        if (other == channel)
            continue;
        TFloatEdit* edit = Edit(other);
        // With blue at 6.90 and a change of 0.20, the edit limits 7.10 to 7.00. The distance to
        // the other channels shrinks, and moving back by 0.20 gives 6.80.
        edit->SetPosition(Gamma(other) + change);
        Bar(other)->SetPosition(Position(edit->GetPosition()));
        Gamma(other) = std::clamp(float(Bar(other)->GetPosition()) * 0.01f, kMinGamma, kMaxGamma);
    }
}

void TFxGammaDlg::ChannelsClick()
{
    // Linking does not even out the channels; it only decides whether later changes are passed on.
    m_effect->Bind = Channels->GetChecked();
}
