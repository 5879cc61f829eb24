/*
 * Runs the level-balance panel, where each input or output limit appears in an edit, a pair of
 * arrows and a marker bar, and gamma in a slider and an edit. The effect keeps its values in
 * arrays with a slot per channel, and the handlers work on the slot that Slot derives from the
 * current Mode. A handler stores the new value, copies it to the other controls for the same value
 * and calls ParamsChanged. UpdateControls loads everything from the slot, with m_updating holding
 * back the edit and gamma handlers meanwhile.
 */
#include "TFxLevelBalanceDlg.h"

#include "Core.h"
#include "ExtCtrls.h"
#include "FxLevelBalance.h"
#include "GFunctor.h"
#include "GSkin.h"
#include "GcButton.h"
#include "RStr.h"
#include "SkinSrv.h"
#include "StdCtrls.h"
#include "TBevel.h"
#include "TComboBox.h"
#include "TFloatEdit.h"
#include "TGradientBar.h"
#include "THiLoBar.h"
#include "THistogram.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "TUpDown.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace
{
const int kChannelId = 49620;
const int kChannelsId = 49540;
const int kInputId = 49439;
const int kOutputId = 49251;
const int kGammaId = 49524;
const int kWhitePointHintId = 50360;

// Arrows beside their edit; attaching them moves both, so the designed places are set again.
TUpDown* MakeArrows(TFxLevelBalanceDlg* panel, TIntEdit* partner, int left, int top)
{
    TUpDown* arrows = new TUpDown(panel);
    arrows->SetParent(panel);
    arrows->SetMin(0);
    arrows->SetMax(255);
    arrows->SetAssociate(partner);
    // The window attaches itself when it is made: make it now, then put both back.
    arrows->GetHandle();
    // The edit ends where the arrows begin: with left at 41 it covers 8 to 41, the same place its
    // creator gave it.
    arrows->SetBounds(left, top, 10, 21);
    partner->SetBounds(left - 33, top, 33, 21);
    return arrows;
}

// Makes the marker bar for one range. Its low and high markers stand for the two limits of that
// range.
THiLoBar* MakeMarkers(TFxLevelBalanceDlg* panel, int top, bool down)
{
    THiLoBar* bar = new THiLoBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(4, top, 197, 11);
    bar->SetDown(down);
    return bar;
}

// The shortest decimal form of the edit's single-precision value, so that a typed 1.51 is kept as
// 1.51 and not as the float's nearest double.
double TypedValue(float value)
{
    char text[32];
    // One byte is held back because to_chars writes no terminator; the next line adds it at the
    // end of the written text.
    const std::to_chars_result written = std::to_chars(text, text + sizeof text - 1, value);
    *written.ptr = 0;
    return std::strtod(text, nullptr);
}
} // namespace

TFxLevelBalanceDlg::TFxLevelBalanceDlg(FxLevelBalance* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 261);
    SetCaption(effect->GetDisplayName().GetData());

    // The labels keep their designed right edges and centres but take the free room around them,
    // so that a wider font than the designed one is not cut off.
    Label1 = AddRightLabel(0, 12, 52, FieldCaption(kChannelId));
    Channel = AddComboBox(54, 8, 73, kChannelsId);
    Bevel1 = new TBevel(this);
    Bevel1->SetParent(this);
    Bevel1->SetShape(bsBottomLine);
    Bevel1->SetBounds(10, 32, 273, 7);
    Label2 = AddRightLabel(52, 52, 84, Caption(kInputId));
    Label2->SetAlignment(taCenter);
    Label3 = AddRightLabel(52, 188, 84, Caption(kOutputId));
    Label3->SetAlignment(taCenter);
    GammaLabel = AddRightLabel(0, 220, 55, FieldCaption(kGammaId));
    // Position 100 is the middle of the logarithmic scale and means gamma 1, matching the edit's
    // starting value below.
    GammaBar = AddTrackBar(0, 232, 161, 25, 0, 200, 200);
    GammaBar->SetPosition(100);

    InLowEdit = AddIntEdit(8, 48, 33, 0, 255, 1);
    InHiEdit = AddIntEdit(152, 48, 33, 0, 255, 3);
    OutHiEdit = AddIntEdit(152, 184, 33, 0, 255, 6);
    OutLowEdit = AddIntEdit(8, 184, 33, 0, 255, 7);
    InLowEditA = MakeArrows(this, InLowEdit, 41, 48);
    InHiEditA = MakeArrows(this, InHiEdit, 185, 48);
    OutLowEditA = MakeArrows(this, OutLowEdit, 41, 184);
    OutHiEditA = MakeArrows(this, OutHiEdit, 185, 184);
    GammaEdit =
        AddFloatEdit(162, 232, 41, float(FxLevelBalance::kMinGamma), float(FxLevelBalance::kMaxGamma), 10);
    GammaEdit->SetPosition(1.0f);

    GradientBar = new TGradientBar(this);
    GradientBar->SetParent(this);
    // The strips lie one under another: input markers from 76, histogram from 88 to 152, gradient
    // from 153 and output markers from 168. Moving one means moving its neighbours.
    GradientBar->SetBounds(8, 153, 193, 18);
    InBar = MakeMarkers(this, 76, true);
    OutBar = MakeMarkers(this, 168, false);
    Histogram = new THistogram(this);
    Histogram->SetParent(this);
    Histogram->SetBounds(8, 88, 193, 64);
    // All channels start hidden; UpdateControls later shows the one that belongs to the current
    // mode.
    Histogram->SetRed(false);
    Histogram->SetGreen(false);
    Histogram->SetBlue(false);
    Histogram->SetGray(false);
    Histogram->SetSolidRed(true);
    Histogram->SetSolidGreen(true);
    Histogram->SetSolidBlue(true);
    Histogram->SetSolidGray(true);

    // Made without an owner, so the unique_ptr alone decides when the button is destroyed.
    WhitePointButton = std::make_unique<GcButton>(nullptr);
    WhitePointButton->SetParentWindow(this);
    // The tools' bar skin has the "WhiteBalance" phases (as for the tone curve's button); without
    // them the button has no size and cannot be pressed.
    if (SkinSrv* skins = SkinSrv::GetInstance())
        if (GSkin* tools = skins->GetToolsTbSkin())
            WhitePointButton->SetPhases(tools->GetButtonPhases("WhiteBalance"));
    WhitePointButton->SetToggle(true);
    WhitePointButton->SetHint(LoadRStrGString(kWhitePointHintId));
    WhitePointButton->SetPosition(150, 1);
    WhitePointButton->SetOnClick(
        new GFunctor1_void<TFxLevelBalanceDlg, GcButton*>(this, &TFxLevelBalanceDlg::WhitePointButtonClick));
    WhitePointButton->Show();

    // Handlers are attached only now, after the starting positions are set, so those cannot reach
    // the effect. The constructor does not load the effect's values; that is left to
    // UpdateControls.
    Channel->OnChange = [this](TObject*) { ChannelChange(); };
    InLowEdit->OnChange = [this](TObject*) { InLowEditChange(); };
    InHiEdit->OnChange = [this](TObject*) { InHiEditChange(); };
    OutLowEdit->OnChange = [this](TObject*) { OutLowEditChange(); };
    OutHiEdit->OnChange = [this](TObject*) { OutHiEditChange(); };
    InLowEditA->OnClick = [this](TObject*, TUDBtnType) { InLowEditAClick(); };
    InHiEditA->OnClick = [this](TObject*, TUDBtnType) { InHiEditAClick(); };
    OutLowEditA->OnClick = [this](TObject*, TUDBtnType) { OutLowEditAClick(); };
    OutHiEditA->OnClick = [this](TObject*, TUDBtnType) { OutHiEditAClick(); };
    InBar->OnChange = [this](TObject*) { InBarChange(); };
    OutBar->OnChange = [this](TObject*) { OutBarChange(); };
    GammaBar->OnChange = [this](TObject*) { GammaBarChange(); };
    GammaEdit->OnChange = [this](TObject*) { GammaEditChange(); };

    HideTrackBarSelection(GammaBar->GetHandle());
}

// The button is a skinned component docked into the panel's window: it goes before the window.
TFxLevelBalanceDlg::~TFxLevelBalanceDlg()
{
    WhitePointButton.reset();
}

double TFxLevelBalanceDlg::GammaOfPosition(int position)
{
    // Each 100 steps multiply gamma by ten, so equal slider moves give equal ratios: position 150
    // gives about 3.16.
    return std::pow(10.0, position * 0.01) * 0.1;
}

int TFxLevelBalanceDlg::PositionOfGamma(double gamma)
{
    // Adding 0.5 before the cut rounds to the nearest step. Gamma 1.51 gives 117.9 and so position
    // 118, which converts back to about 1.514, so the round trip is not exact. Gamma must be above
    // zero for the logarithm.
    return int(std::log10(gamma * 10) * 100 + 0.5);
}

// Looked up afresh on each call, since ChannelChange can alter Mode between two events.
int TFxLevelBalanceDlg::Slot() const
{
    return FxLevelBalance::SlotOfMode(m_effect->Mode);
}

void TFxLevelBalanceDlg::UpdateControls()
{
    // Held until the last control is set; an early return added in between would leave the
    // typed-value and gamma handlers switched off.
    m_updating = true;
    const int slot = Slot();
    InLowEdit->SetPosition(m_effect->InLow[slot]);
    InHiEdit->SetPosition(m_effect->InHigh[slot]);
    OutLowEdit->SetPosition(m_effect->OutLow[slot]);
    OutHiEdit->SetPosition(m_effect->OutHigh[slot]);
    InLowEditA->SetPosition(m_effect->InLow[slot]);
    InHiEditA->SetPosition(m_effect->InHigh[slot]);
    OutLowEditA->SetPosition(m_effect->OutLow[slot]);
    OutHiEditA->SetPosition(m_effect->OutHigh[slot]);
    InBar->SetPositionLo(m_effect->InLow[slot]);
    InBar->SetPositionHi(m_effect->InHigh[slot]);
    OutBar->SetPositionLo(m_effect->OutLow[slot]);
    OutBar->SetPositionHi(m_effect->OutHigh[slot]);
    // The slider gets the nearest step, while the effect keeps the exact gamma.
    const double gamma = m_effect->Gamma[slot];
    GammaBar->SetPosition(PositionOfGamma(gamma));
    GammaEdit->SetPosition(float(gamma));
    // The entries of the channel list stand in the order of the Mode values, so the mode serves as
    // the item index.
    Channel->SetItemIndex(m_effect->Mode);
    Histogram->SetRed(false);
    Histogram->SetGreen(false);
    Histogram->SetBlue(false);
    Histogram->SetGray(false);
    // Modes 1, 2 and 3 show red, green and blue; any other mode shows the gray histogram. All four
    // were switched off above, so exactly one is visible.
    switch (m_effect->Mode)
    {
    case 1:
        Histogram->SetRed(true);
        break;
    case 2:
        Histogram->SetGreen(true);
        break;
    case 3:
        Histogram->SetBlue(true);
        break;
    default:
        Histogram->SetGray(true);
        break;
    }
    m_updating = false;
}

// On success the typed number is written straight through the reference; on false the value is
// left untouched and the caller must stop.
bool TFxLevelBalanceDlg::TakeTyped(TIntEdit* edit, int& value)
{
    // Text that the arrows write arrives through their click; the edit's own event then keeps
    // out, so that one action writes and reports once.
    if (m_updating || !edit->GetModified())
        return false;
    // Cleared before the value is used, so a later change event without new typing is not counted
    // again.
    edit->SetModified(false);
    value = edit->GetPosition();
    return true;
}

void TFxLevelBalanceDlg::InLowEditChange()
{
    // A reference into the effect's array, not a copy: TakeTyped stores the typed number in the
    // effect through it. The other three edit handlers work the same way.
    int& value = m_effect->InLow[Slot()];
    if (!TakeTyped(InLowEdit, value))
        return;
    InLowEditA->SetPosition(value);
    InBar->SetPositionLo(value);
    ParamsChanged();
}

void TFxLevelBalanceDlg::InHiEditChange()
{
    int& value = m_effect->InHigh[Slot()];
    if (!TakeTyped(InHiEdit, value))
        return;
    InHiEditA->SetPosition(value);
    InBar->SetPositionHi(value);
    ParamsChanged();
}

void TFxLevelBalanceDlg::OutLowEditChange()
{
    int& value = m_effect->OutLow[Slot()];
    if (!TakeTyped(OutLowEdit, value))
        return;
    OutLowEditA->SetPosition(value);
    OutBar->SetPositionLo(value);
    ParamsChanged();
}

void TFxLevelBalanceDlg::OutHiEditChange()
{
    int& value = m_effect->OutHigh[Slot()];
    if (!TakeTyped(OutHiEdit, value))
        return;
    OutHiEditA->SetPosition(value);
    OutBar->SetPositionHi(value);
    ParamsChanged();
}

void TFxLevelBalanceDlg::InLowEditAClick()
{
    // The arrows hold their own position, so it is the source here, and the effect, the edit and
    // the marker follow it. The other arrow handlers repeat this for their limits.
    const int value = InLowEditA->GetPosition();
    m_effect->InLow[Slot()] = value;
    InLowEdit->SetPosition(value);
    InBar->SetPositionLo(value);
    ParamsChanged();
}

void TFxLevelBalanceDlg::InHiEditAClick()
{
    const int value = InHiEditA->GetPosition();
    m_effect->InHigh[Slot()] = value;
    InHiEdit->SetPosition(value);
    InBar->SetPositionHi(value);
    ParamsChanged();
}

void TFxLevelBalanceDlg::OutLowEditAClick()
{
    const int value = OutLowEditA->GetPosition();
    m_effect->OutLow[Slot()] = value;
    OutLowEdit->SetPosition(value);
    OutBar->SetPositionLo(value);
    ParamsChanged();
}

void TFxLevelBalanceDlg::OutHiEditAClick()
{
    const int value = OutHiEditA->GetPosition();
    m_effect->OutHigh[Slot()] = value;
    OutHiEdit->SetPosition(value);
    OutBar->SetPositionHi(value);
    ParamsChanged();
}

void TFxLevelBalanceDlg::InBarChange()
{
    const int slot = Slot();
    // The event does not tell which marker moved, so both limits are read and stored before any
    // other control is set.
    m_effect->InHigh[slot] = InBar->GetPositionHi();
    m_effect->InLow[slot] = InBar->GetPositionLo();
    InHiEdit->SetPosition(m_effect->InHigh[slot]);
    InHiEditA->SetPosition(m_effect->InHigh[slot]);
    InLowEdit->SetPosition(m_effect->InLow[slot]);
    InLowEditA->SetPosition(m_effect->InLow[slot]);
    ParamsChanged();
}

void TFxLevelBalanceDlg::OutBarChange()
{
    // Same course as for the input bar, with the slot looked up once for both limits.
    const int slot = Slot();
    m_effect->OutHigh[slot] = OutBar->GetPositionHi();
    m_effect->OutLow[slot] = OutBar->GetPositionLo();
    OutHiEdit->SetPosition(m_effect->OutHigh[slot]);
    OutHiEditA->SetPosition(m_effect->OutHigh[slot]);
    OutLowEdit->SetPosition(m_effect->OutLow[slot]);
    OutLowEditA->SetPosition(m_effect->OutLow[slot]);
    ParamsChanged();
}

void TFxLevelBalanceDlg::GammaBarChange()
{
    // Setting the bar from a stored gamma must keep that gamma, on the slider's grid or not.
    if (m_updating)
        return;
    const double gamma = GammaOfPosition(GammaBar->GetPosition());
    // The effect gets the full double; only the edit's copy is narrowed to float.
    m_effect->Gamma[Slot()] = gamma;
    GammaEdit->SetPosition(float(gamma));
    ParamsChanged();
}

void TFxLevelBalanceDlg::GammaEditChange()
{
    // Only typing counts here, so the text that GammaBarChange writes into the edit does not come
    // back as a new gamma.
    if (m_updating || !GammaEdit->GetModified())
        return;
    GammaEdit->SetModified(false);
    // What was typed, within the edit's range, as typed.
    const double gamma = TypedValue(GammaEdit->GetPosition());
    m_effect->Gamma[Slot()] = gamma;
    // Without the flag, moving the slider could run GammaBarChange, which would replace a typed
    // 1.51 with the slider's 1.514.
    m_updating = true;
    GammaBar->SetPosition(PositionOfGamma(gamma));
    m_updating = false;
    ParamsChanged();
}

void TFxLevelBalanceDlg::ChannelChange()
{
    const int index = Channel->GetItemIndex();
    // An empty selection gives -1, which must not become a mode.
    if (index < 0 || index > 3)
        return;
    m_effect->Mode = index;
    // The new mode selects another slot, so every control has to be reloaded. No parameter value
    // was edited, and ParamsChanged is not called.
    UpdateControls();
}

void TFxLevelBalanceDlg::WhitePointButtonClick(GcButton* button)
{
    // Pushing and popping must stay paired: pressing adds the tool to the mode stack and releasing
    // takes it off again.
    if (button->IsDown())
        Core::PushToolMode(kWhiteBalanceTool);
    else
        Core::PopToolMode();
}

void TFxLevelBalanceDlg::ReleaseWhitePointButton()
{
    // Only the button's state is set here; this method does not itself pop the tool mode.
    WhitePointButton->SetDown(false);
}
