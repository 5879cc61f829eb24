/*
 * Shows the three channel shifts of one tonal range at a time and writes changes straight into the
 * effect. Every bar or edit change ends in Link, which optionally carries the step to the other
 * two channels, stores the channel's value and reports it. Bar and edit of a channel hold the same
 * number at rest, so the one that has not moved yet supplies the old value. Choosing another range
 * reloads the controls through UpdateControls, which sets m_updating to hold back linking and
 * radio clicks.
 */
#include "TFxColorBalanceDlg.h"

#include "FxColorBalance.h"
#include "GcCheckBox.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioButton.h"
#include "TTrackBar.h"

#include <algorithm>

namespace
{
const int kColorId = 49477;
const int kChannelIds[3] = {49354, 49704, 49534};
const int kLinkId = 49623;
const int kAreaId = 49282;
const int kRangeIds[3] = {49983, 49759, 49679};
const int kKeepBrightnessId = 49560;
} // namespace

TFxColorBalanceDlg::TFxColorBalanceDlg(FxColorBalance* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 290);
    SetCaption(effect->GetDisplayName().GetData());

    GroupBox = AddGroupBox(4, 4, 197, 169, kColorId);
    TLabel** labels[3] = {&Label1, &Label2, &Label3};
    for (int c = 0; c < 3; ++c)
    {
        *labels[c] = AddLabel(16, 20 + 40 * c, 140, Caption(kChannelIds[c]), GroupBox);
        m_bars[c] = AddTrackBar(4, 32 + 40 * c, 157, 25, -100, 100, 16, GroupBox);
        // Bars and edits are wired by hand, as the shift behind them depends on the selected range
        // and not on one fixed parameter name.
        m_bars[c]->OnChange = [this, c](TObject*) { BarChanged(c); };
        m_edits[c] = AddIntEdit(160, 32 + 40 * c, 29, -100, 100, 1 + 2 * c, GroupBox);
        m_edits[c]->OnChange = [this, c](TObject*) { EditChanged(c); };
    }
    RedBar = m_bars[0];
    GreenBar = m_bars[1];
    BlueBar = m_bars[2];
    RedEdit = m_edits[0];
    GreenEdit = m_edits[1];
    BlueEdit = m_edits[2];

    m_linkBox = std::make_unique<GcCheckBox>(nullptr);
    m_linkBox->SetParentWindow(GroupBox);
    m_linkBox->SetBounds(40, 140, 140, 23);
    m_linkBox->SetCaption(LoadRStrGString(kLinkId));
    m_linkBox->Show();

    GroupBox2 = AddGroupBox(4, 180, 197, 105, kAreaId);
    TRadioButton** radios[3] = {&ShadowRadio, &MediumRadio, &LightsRadio};
    for (int r = 0; r < 3; ++r)
    {
        TRadioButton* radio = new TRadioButton(this);
        radio->SetParent(GroupBox2);
        radio->SetBounds(16, 16 + 20 * r, 113, 17);
        radio->SetCaption(Caption(kRangeIds[r]));
        radio->OnClick = [this, r](TObject*) { ShadowRadioClick(r); };
        *radios[r] = radio;
    }
    BrightBox = AddCheckBox(40, 80, 129, kKeepBrightnessId, GroupBox2);
    BindCheckBox("KeepLum", BrightBox);

    for (TTrackBar* bar : m_bars)
        HideTrackBarSelection(bar->GetHandle());
}

// Defined here because m_linkBox deletes a GcCheckBox, which the header only forward-declares.
TFxColorBalanceDlg::~TFxColorBalanceDlg() = default;

void TFxColorBalanceDlg::UpdateControls()
{
    // The previous value is restored at the end, so a nested refresh does not clear the flag for
    // an outer one.
    const bool wasUpdating = m_updating;
    m_updating = true;
    const int range = std::clamp(m_effect->Range, 0, 2);
    InternEffectPanel::UpdateControls();
    // Edits before bars: each bar's change then sees no step and moves no linked channel.
    for (int c = 0; c < 3; ++c)
        m_edits[c]->SetPosition(m_effect->Shift(range, c));
    for (int c = 0; c < 3; ++c)
        m_bars[c]->SetPosition(m_effect->Shift(range, c));
    TRadioButton* radios[3] = {ShadowRadio, MediumRadio, LightsRadio};
    radios[range]->SetChecked(true);
    m_updating = wasUpdating;
}

void TFxColorBalanceDlg::BarChanged(int channel)
{
    // The edit still holds the value from before the move: with the edit at 10 and the bar now at
    // 15, the step is 5. It must be read before the edit is overwritten.
    const int old = m_edits[channel]->GetPosition();
    m_edits[channel]->SetPosition(m_bars[channel]->GetPosition());
    Link(channel, m_bars[channel]->GetPosition() - old);
}

// The edits fire only for what the user typed.
void TFxColorBalanceDlg::EditChanged(int channel)
{
    // Here the bar holds the old value. Setting it runs BarChanged, which finds the edit already
    // equal and stores with step 0; the real step is passed on below.
    const int old = m_bars[channel]->GetPosition();
    m_bars[channel]->SetPosition(m_edits[channel]->GetPosition());
    Link(channel, m_bars[channel]->GetPosition() - old);
}

void TFxColorBalanceDlg::Link(int channel, int d)
{
    // While the panel is refreshed the controls only take the stored values.
    if (d != 0 && !m_updating && m_linkBox->IsChecked())
    {
        // Each linked channel is clamped by itself: with a step of 20, one at 90 stops at 100
        // while one at 0 goes to 20, so their distance can shrink.
        for (int c = 0; c < 3; ++c)
        {
            if (c == channel)
                continue;
            // The edit first, so that the bar's own change sees no step and links nothing further.
            const int moved = std::clamp(m_bars[c]->GetPosition() + d, -100, 100);
            m_edits[c]->SetPosition(moved);
            m_bars[c]->SetPosition(moved);
        }
    }
    m_effect->Shift(m_effect->Range, channel) = m_bars[channel]->GetPosition();
    ParamsChanged();
}

void TFxColorBalanceDlg::ShadowRadioClick(int range)
{
    if (m_updating || range == m_effect->Range)
        return;
    // Range must be stored before the refresh, which reads it to pick the shifts to show and,
    // through Link, the place they are stored.
    m_effect->Range = range;
    UpdateControls();
}
