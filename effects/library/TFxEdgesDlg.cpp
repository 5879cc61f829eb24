/*
 * Lays out a contour check box and three sliders with numeric edits, then binds each control or
 * pair to a named effect parameter. All the work is done in the constructor, with no handlers of
 * its own.
 */
#include "TFxEdgesDlg.h"

#include "FxEdges.h"
#include "TTrackBar.h"

namespace
{
const int kContoursId = 49647;
const int kHorizontalEdgesId = 49589;
const int kVerticalEdgesId = 50151;
const int kIntensityId = 49611;
} // namespace

TFxEdgesDlg::TFxEdgesDlg(FxEdges* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 162);
    SetCaption(effect->GetDisplayName().GetData());

    Konturen = AddCheckBox(16, 4, 145, kContoursId);
    // The vertical radius sits under the label for horizontal edges, and the other way round.
    Label1 = AddLabel(16, 26, Caption(kHorizontalEdgesId));
    // Only the captions are crossed: "Y" goes with VertBar and VertEdit, and "X" with HorzBar and
    // HorzEdit, both here and in the bindings below.
    VertBar = AddTrackBar(0, 40, 177, 29, "Y", 1);
    VertEdit = AddIntEdit(178, 40, 25, "Y", 4);
    Label2 = AddLabel(16, 70, Caption(kVerticalEdgesId));
    HorzBar = AddTrackBar(0, 84, 177, 25, "X", 1);
    HorzEdit = AddIntEdit(178, 84, 25, "X", 5);
    Label3 = AddLabel(16, 114, Caption(kIntensityId));
    IntensBar = AddTrackBar(0, 128, 177, 25, "Intensity", 10);
    IntensBar->SetPageSize(5);
    IntensEdit = AddIntEdit(178, 128, 25, "Intensity", 6);

    BindCheckBox("Contour", Konturen);
    BindBar("Y", VertBar, VertEdit);
    BindBar("X", HorzBar, HorzEdit);
    BindBar("Intensity", IntensBar, IntensEdit);
}
