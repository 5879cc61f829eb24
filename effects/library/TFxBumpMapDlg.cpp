/*
 * Builds the bump map panel as two group boxes and binds the controls to the effect by key. The
 * base class then moves values between controls and effect; this class adds only the dependence of
 * the light colour on the metallic switch. EnableColour applies it from two sides, after a click
 * on the switch and after each refresh of the controls.
 */
#include "TFxBumpMapDlg.h"

#include "FxBumpMap.h"
#include "TBitBtn.h"
#include "TCheckBox.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kPositionId = 49908;
const int kTopId = 49813;
const int kBottomId = 50116;
const int kLeftId = 49688;
const int kRightId = 49942;
const int kNoteId = 49909;
const int kPropertiesId = 49445;
const int kWidthId = 49343;
const int kHeightId = 49581;
const int kRoughId = 50109;
const int kIntensityId = 49608;
const int kMetallicId = 49746;
const int kLightColorId = 49680;
} // namespace

TFxBumpMapDlg::TFxBumpMapDlg(FxBumpMap* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 195, 381);
    SetCaption(effect->GetDisplayName().GetData());
    IgnoreOwnChanges();

    // The bars without edits: a tick every tenth, a page of ten.
    const auto addBar = [this](TWinControl* parent, int left, int top, int width, int height, const char* key)
    {
        TTrackBar* bar = AddTrackBar(left, top, width, height, key, 10, parent);
        bar->SetPageSize(10);
        return bar;
    };
    // The controls made with a parent take their coordinates from that box, not from the panel, so
    // moving a box moves its contents.
    PositionBox = AddGroupBox(4, 4, 189, 129, kPositionId);
    // Made lying, turned upright with its box.
    VertBar = addBar(PositionBox, 16, 26, 81, 25, "VertPos");
    // The 81 by 25 bar then stands 25 wide and 81 high.
    VertBar->SetOrientation(trVertical);
    HorzBar = addBar(PositionBox, 58, 82, 89, 25, "HorzPos");
    Label1 = AddLabel(8, 14, Caption(kTopId), PositionBox);
    Label2 = AddLabel(8, 106, Caption(kBottomId), PositionBox);
    Label3 = AddLabel(56, 106, Caption(kLeftId), PositionBox);
    Label4 = AddLabel(120, 106, Caption(kRightId), PositionBox);
    Memo1 = AddLabel(64, 34, CaptionOfLines(kNoteId), PositionBox);
    // Automatic sizing goes off before the bounds are set; otherwise the label would fit itself to
    // its text again and lose the 97 by 39 area.
    Memo1->SetAutoSize(false);
    Memo1->SetBounds(64, 34, 97, 39);

    PropBox = AddGroupBox(4, 140, 189, 237, kPropertiesId);
    Label5 = AddLabel(12, 18, Caption(kWidthId), PropBox);
    WidthBar = addBar(PropBox, 4, 34, 173, 25, "LightWidth");
    Label6 = AddLabel(12, 60, Caption(kHeightId), PropBox);
    HeightBar = addBar(PropBox, 4, 76, 173, 25, "LightHeight");
    Label7 = AddLabel(12, 106, Caption(kRoughId), PropBox);
    RoughBar = addBar(PropBox, 4, 118, 173, 25, "Roughness");
    Label8 = AddLabel(12, 146, Caption(kIntensityId), PropBox);
    IntensBar = addBar(PropBox, 4, 158, 173, 25, "Intensity");
    MetallicBox = AddCheckBox(16, 188, 81, kMetallicId, PropBox);
    // Right edge at 97 as designed, wide enough for the caption in this font.
    Lichtfarbe = AddRightLabel(27, 212, 70, Caption(kLightColorId), PropBox);
    ColorButton = AddColorButton(104, 208, PropBox);

    BindBar("VertPos", VertBar, nullptr);
    BindBar("HorzPos", HorzBar, nullptr);
    BindBar("LightWidth", WidthBar, nullptr);
    BindBar("LightHeight", HeightBar, nullptr);
    BindBar("Roughness", RoughBar, nullptr);
    BindBar("Intensity", IntensBar, nullptr);
    // The extra callback keeps the colour controls in step when the user clicks the switch; a
    // refresh from the effect is covered by UpdateControls.
    BindCheckBox("Metallic", MetallicBox, [this] { EnableColour(); });
    BindColorButton("Color", ColorButton);
}

void TFxBumpMapDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // Runs after the base refresh, since Metallic may have changed without a click, for instance
    // when the effect's parameters were set from elsewhere.
    EnableColour();
}

void TFxBumpMapDlg::EnableColour()
{
    // Reads the effect rather than the check box, so the parameter must already hold the new
    // state. The button and its caption are switched together.
    ColorButton->SetEnabled(m_effect->Metallic);
    Lichtfarbe->SetEnabled(m_effect->Metallic);
}
