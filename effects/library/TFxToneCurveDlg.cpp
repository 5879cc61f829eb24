/*
 * Connects a curve editor to one of the effect's channels at a time. m_shownChannel picks the
 * channel that the editor and the delete and smooth buttons work on, while the mode is a single
 * value for the whole effect. The mode list and both buttons change the effect first, then
 * UpdateControls rereads it and ParamsChanged reports it. The white-point button switches Core's
 * tool mode and leaves the curves alone.
 */
#include "TFxToneCurveDlg.h"

#include "Core.h"
#include "FxToneCurve.h"
#include "GFunctor.h"
#include "GSkin.h"
#include "GcButton.h"
#include "RStr.h"
#include "SkinSrv.h"
#include "StdCtrls.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TCurveEdit.h"
#include "TGradientBar.h"
#include "TLabel.h"

namespace
{
const int kChannelId = 49620;
const int kChannelItemsId = 49966;
const int kModeId = 49763;
const int kModeItemsId = 49721;
const int kDeleteId = 49700;
const int kSmoothId = 49538;
const int kWhitePointHintId = 50360;

TButton* MakeButton(TFxToneCurveDlg* panel, int top, int captionId, int tabOrder)
{
    TButton* button = new TButton(panel);
    button->SetParent(panel);
    button->SetBounds(124, top, 73, 25);
    button->SetTabOrder(tabOrder);
    button->SetCaption(LoadRStr(captionId));
    return button;
}
} // namespace

TFxToneCurveDlg::TFxToneCurveDlg(FxToneCurve* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 297);
    SetCaption(effect->GetDisplayName().GetData());

    CurveEdit = new TCurveEdit(this);
    CurveEdit->SetParent(this);
    CurveEdit->SetBounds(24, 4, 177, 177);
    CurveEdit->OnChange = [this](TObject*) { CurveEditChange(); };
    OutputBar = new TGradientBar(this);
    OutputBar->SetParent(this);
    OutputBar->SetOrientation(gbVertical);
    OutputBar->SetBounds(6, 4, 18, 177);
    InputBar = new TGradientBar(this);
    InputBar->SetParent(this);
    InputBar->SetBounds(24, 182, 177, 18);

    Label1 = AddLabel(12, 208, Caption(kChannelId));
    ChannelBox = AddComboBox(12, 224, 97, kChannelItemsId);
    ChannelBox->SetTabOrder(0);
    Label2 = AddLabel(12, 252, FieldCaption(kModeId));
    ModeBox = AddComboBox(12, 268, 97, kModeItemsId);
    ModeBox->SetTabOrder(1);
    DelButton = MakeButton(this, 206, kDeleteId, 2);
    SmButton = MakeButton(this, 236, kSmoothId, 3);
    ChannelBox->OnChange = [this](TObject*) { ChannelBoxChange(); };
    ModeBox->OnChange = [this](TObject*) { ModeBoxChange(); };
    DelButton->OnClick = [this](TObject*) { DelButtonClick(); };
    SmButton->OnClick = [this](TObject*) { SmButtonClick(); };

    WhitePointButton = std::make_unique<GcButton>(nullptr);
    SkinSrv* skins = SkinSrv::GetInstance();
    // Without a skin server or a tools skin the button gets no phases, yet it is still placed,
    // wired and parented below.
    if (GSkin* skin = skins ? skins->GetToolsTbSkin() : nullptr)
        WhitePointButton->SetPhases(skin->GetButtonPhases("WhiteBalance"));
    WhitePointButton->SetPosition(145, 263);
    WhitePointButton->SetHint(LoadRStrGString(kWhitePointHintId));
    WhitePointButton->SetOnClick(
        new GFunctor1_void<TFxToneCurveDlg, GcButton*>(this, &TFxToneCurveDlg::WhitePointButtonClick));
    WhitePointButton->SetToggle(true);
    WhitePointButton->SetParentWindow(this);

    // The master curve in the effect's own mode, as stored: opening the panel changes no curve
    // (a freehand table rebuilt from its points would be lost) and tells no one.
    m_shownChannel = 0;
    UpdateControls();
}

// Defined here and not in the header, where GcButton is only declared: the unique_ptr needs the
// complete type to delete it.
TFxToneCurveDlg::~TFxToneCurveDlg() = default;

void TFxToneCurveDlg::UpdateControls()
{
    CurveEdit->ShowChannel(&m_effect->Channels[size_t(m_shownChannel)], m_effect->Mode);
    // The list index is used directly as the mode number, so the items must stay in the order of
    // the mode values.
    ModeBox->SetItemIndex(m_effect->Mode);
    ChannelBox->SetItemIndex(m_shownChannel);
    SmButton->SetEnabled(m_effect->Mode == FxToneCurve::ModeFreehand);
}

void TFxToneCurveDlg::SelectChannel(int n)
{
    // Any other number falls back to the master curve, so -1 or 4 gives 0 and the index below
    // stays within 0..3.
    m_shownChannel = n >= 1 && n <= 3 ? n : 0;
    CurveChannel& channel = m_effect->Channels[size_t(m_shownChannel)];
    // Taken before the editor receives the channel, since the comparison at the end needs the
    // earlier state.
    const auto before = channel.table;
    CurveEdit->ShowChannel(&channel, m_effect->Mode);
    CurveEdit->SetChannel(&channel);
    UpdateControls();
    // Showing a channel in another mode than it was drawn in rebuilds its table: the preview
    // has to follow.
    if (channel.table != before)
        ParamsChanged();
}

void TFxToneCurveDlg::SetMode(int mode)
{
    // Stored first, because UpdateControls shows the mode and enables the smooth button from the
    // effect's value.
    m_effect->Mode = mode;
    CurveEdit->SetMode(mode);
    UpdateControls();
    ParamsChanged();
}

void TFxToneCurveDlg::CurveEditChange()
{
    // The editor holds a pointer to the effect's own channel, so there is nothing to copy back,
    // only a change to report.
    ParamsChanged();
}

void TFxToneCurveDlg::ChannelBoxChange()
{
    SelectChannel(ChannelBox->GetItemIndex());
}

void TFxToneCurveDlg::ModeBoxChange()
{
    const int index = ModeBox->GetItemIndex();
    // An index outside the modes, such as -1 for no selection, is dropped and the effect keeps its
    // mode.
    if (index >= FxToneCurve::ModeFreehand && index <= FxToneCurve::ModeLinear)
        SetMode(index);
}

void TFxToneCurveDlg::DelButtonClick()
{
    // Resets the shown channel alone; the other channels and the mode stay as they are.
    m_effect->Channels[size_t(m_shownChannel)].Reset();
    UpdateControls();
    ParamsChanged();
}

void TFxToneCurveDlg::SmButtonClick()
{
    m_effect->Channels[size_t(m_shownChannel)].Smooth();
    UpdateControls();
    ParamsChanged();
}

void TFxToneCurveDlg::WhitePointButtonClick(GcButton* button)
{
    // The button is a toggle, so each press down pushes the tool mode and the click that lets it
    // up pops it again. The two must stay paired.
    if (button->IsDown())
        Core::PushToolMode(kWhiteBalanceTool);
    else
        Core::PopToolMode();
}

void TFxToneCurveDlg::ReleaseWhitePointButton()
{
    WhitePointButton->SetDown(false);
}
