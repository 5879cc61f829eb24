/*
 * Creates a label, a slider and an edit for the effect's "Levels", sets the slider to 3 as a
 * start, and binds the pair last, once both controls exist.
 */
#include "TFxPosterizeDlg.h"

#include "FxPosterize.h"
#include "TTrackBar.h"

namespace
{
const int kGradesId = 50066;
}

TFxPosterizeDlg::TFxPosterizeDlg(FxPosterize* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 54);
    SetCaption(effect->GetDisplayName().GetData());
    IgnoreOwnChanges();

    // The text brings its own colon.
    Label1 = AddLabel(10, 10, 60, Caption(kGradesId));
    LevelsBar = AddTrackBar(0, 24, 177, 25, "Levels", 16);
    LevelsBar->SetPosition(3);
    LevelsEdit = AddIntEdit(176, 24, 29, "Levels", 1);

    BindBar("Levels", LevelsBar, LevelsEdit);
}
