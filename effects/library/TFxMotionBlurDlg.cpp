#include "TFxMotionBlurDlg.h"

#include "FxMotionBlur.h"
#include "TDirectionControl.h"
#include "TIntEdit.h"
#include "TTrackBar.h"

namespace
{
const int kDistanceId = 49466;
const int kDirectionId = 49956;
} // namespace

TFxMotionBlurDlg::TFxMotionBlurDlg(FxMotionBlur* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    // Wider than the sliders alone: the dial sits at the right of the direction row.
    SetBounds(0, 0, 250, 103);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(8, 8, FieldCaption(kDistanceId));
    DistBar = AddTrackBar(0, 24, 169, 25, "Distance", 8);
    DistBar->SetPosition(3);
    // Wide enough for three digits in the panel's font.
    DistEdit = AddIntEdit(168, 24, 31, "Distance", 3);
    Label2 = AddLabel(8, 56, FieldCaption(kDirectionId));
    DegBar = AddTrackBar(0, 72, 169, 25, "Degree", 45);
    DegEdit = AddIntEdit(168, 72, 31, "Degree", 2);
    Label3 = AddLabel(201, 74, "\xB0");
    Direction = new TDirectionControl(this, 0);
    Direction->SetParent(this);
    Direction->SetBounds(209, 56, 39, 39);

    BindBar("Distance", DistBar, DistEdit);
    BindBar("Degree", DegBar, DegEdit, [this] { Direction->SetDirection(DialOfDegree(m_effect->Degree)); });
    Direction->OnChange = [this](TObject*) { DirectionChange(); };
}

int TFxMotionBlurDlg::DialOfDegree(int degree)
{
    return ((degree + 90) % 360 + 360) % 360 * 100;
}

int TFxMotionBlurDlg::DegreeOfDial(int direction)
{
    // A negative remainder first turned into its positive twin, then rounded to a whole degree.
    const int degrees = ((direction % 36000 + 36000) % 36000 + 50) / 100;
    return (degrees + 270) % 360;
}

void TFxMotionBlurDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    Direction->SetDirection(DialOfDegree(m_effect->Degree));
}

void TFxMotionBlurDlg::DirectionChange()
{
    m_effect->Degree = DegreeOfDial(Direction->GetDirection());
    DegEdit->SetPosition(m_effect->Degree);
    DegBar->SetPosition(m_effect->Degree);
    ParamsChanged();
}
