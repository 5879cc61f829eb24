/*
 * Builds two group boxes of three slider rows from one shared lambda, then adds the border list
 * and the quality box beneath them. Each row's key names the parameter when its controls are made
 * and again when they are bound, so both places must use the same spelling.
 */
#include "TFxPlanarWavesDlg.h"

#include "FxPlanarWaves.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TGroupBox.h"
#include "TTrackBar.h"

namespace
{
const int kCaptionId = 49415;
const int kHorizontalId = 49591;
const int kVerticalId = 50153;
const int kFrequencyId = 50466;
const int kAmplitudeId = 49224;
const int kPhaseId = 49889;
const int kBorderPixelsId = 49930;
const int kBorderItemsId = 49999;
const int kHighQualityId = 49578;
} // namespace

TFxPlanarWavesDlg::TFxPlanarWavesDlg(FxPlanarWaves* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 289);
    // The title has its own string id, so it does not follow the effect's display name.
    SetCaption(Caption(kCaptionId));
    ActOnTypingOnly();

    // One group per direction: a bar with its edit, and the caption beside them, for frequency,
    // amplitude and phase.
    struct Row
    {
        // References to the panel's own pointers: addGroup fills the members through them,
        // although the rows themselves are const.
        TTrackBar*& bar;
        TIntEdit*& edit;
        TLabel*& label;
        const char* key;
        AnsiString caption;
    };
    const auto addGroup = [this](TGroupBox* group, std::initializer_list<Row> rows)
    {
        int top = 16;
        int tabOrder = 1;
        for (const Row& row : rows)
        {
            row.bar = AddTrackBar(64, top, 105, 25, row.key, 10, group);
            row.bar->SetPageSize(5);
            row.edit = AddIntEdit(169, top, 25, row.key, tabOrder, group);
            row.label = AddLabel(8, top + 4, row.caption, group);
            // Rows start at 16, 48 and 80; the last bar ends at 105, inside both groups (115 and
            // 113 high). A fourth row would start at 112 and not fit.
            top += 32;
            // The edits of a group get tab orders 1, 3 and 5.
            tabOrder += 2;
        }
    };
    GroupBox1 = AddGroupBox(4, 2, 201, 115, kHorizontalId);
    addGroup(GroupBox1, {{HorzBar, HorzEdit, Horizontal, "HWL", FieldCaption(kFrequencyId)},
                         {HorzABar, HorzAEdit, Label2, "HA", FieldCaption(kAmplitudeId)},
                         {HorzOffsetBar, HorzOffsetEdit, Label5, "HOffset", FieldCaption(kPhaseId)}});
    GroupBox2 = AddGroupBox(4, 120, 201, 113, kVerticalId);
    addGroup(GroupBox2, {{VertBar, VertEdit, Label1, "VWL", Caption(kFrequencyId)},
                         {VertABar, VertAEdit, Label3, "VA", FieldCaption(kAmplitudeId)},
                         {VertOffsetBar, VertOffsetEdit, Offset, "VOffset", FieldCaption(kPhaseId)}});

    // Right edge at 104 as designed, wide enough for the caption in this font.
    Label4 = AddRightLabel(8, 244, 96, FieldCaption(kBorderPixelsId));
    BorderPixels = AddComboBox(108, 240, 93, kBorderItemsId);
    HQBox = AddCheckBox(12, 268, 150, kHighQualityId);
    HQBox->SetChecked(true);

    // Binding has to follow both addGroup calls, because the bar and edit pointers are null until
    // then.
    BindBar("HWL", HorzBar, HorzEdit);
    BindBar("VWL", VertBar, VertEdit);
    BindBar("HA", HorzABar, HorzAEdit);
    BindBar("VA", VertABar, VertAEdit);
    BindBar("HOffset", HorzOffsetBar, HorzOffsetEdit);
    BindBar("VOffset", VertOffsetBar, VertOffsetEdit);
    BindComboBox("Border", BorderPixels);
    BindCheckBox("HQ", HQBox);
}
