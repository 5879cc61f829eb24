#include "TFxMotionBlurDlg.h"

#include "FxMotionBlur.h"
#include "RStr.h"
#include "TDirectionControl.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kDistanceId = 49466;
const int kDirectionId = 49956;

TTrackBar* MakeBar(TFxMotionBlurDlg* panel, int top, int maximum, int minimum, int frequency)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(0, top, 169, 25);
    bar->SetMax(maximum);
    bar->SetMin(minimum);
    bar->SetFrequency(frequency);
    return bar;
}

TIntEdit* MakeEdit(TFxMotionBlurDlg* panel, int top, int maximum, int minimum, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    // Wide enough for three digits in the panel's font.
    edit->SetBounds(168, top, 31, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(maximum);
    edit->SetMin(minimum);
    return edit;
}

TLabel* MakeLabel(TFxMotionBlurDlg* panel, int left, int top, const AnsiString& caption)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}
} // namespace

TFxMotionBlurDlg::TFxMotionBlurDlg(FxMotionBlur* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    // Wider than the sliders alone: the dial sits at the right of the direction row.
    SetBounds(0, 0, 250, 103);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = MakeLabel(this, 8, 8, LoadRStr(kDistanceId) + ":");
    DistBar = MakeBar(this, 24, 63, 1, 8);
    DistBar->SetPosition(3);
    DistEdit = MakeEdit(this, 24, 63, 1, 3);
    Label2 = MakeLabel(this, 8, 56, LoadRStr(kDirectionId) + ":");
    DegBar = MakeBar(this, 72, 359, 0, 45);
    DegEdit = MakeEdit(this, 72, 359, 0, 2);
    Label3 = MakeLabel(this, 201, 74, "\xB0");
    Direction = new TDirectionControl(this, 0);
    Direction->SetParent(this);
    Direction->SetBounds(209, 56, 39, 39);

    DistBar->OnChange = [this](TObject*) { DistBarChange(); };
    DegBar->OnChange = [this](TObject*) { DegBarChange(); };
    DistEdit->OnChange = [this](TObject*) { DistEditChange(); };
    DegEdit->OnChange = [this](TObject*) { DegEditChange(); };
    Direction->OnChange = [this](TObject*) { DirectionChange(); };

    HideTrackBarSelection(DistBar->GetHandle());
    HideTrackBarSelection(DegBar->GetHandle());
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
    DistEdit->SetPosition(m_effect->Distance);
    DegEdit->SetPosition(m_effect->Degree);
    DistBar->SetPosition(m_effect->Distance);
    DegBar->SetPosition(m_effect->Degree);
    Direction->SetDirection(DialOfDegree(m_effect->Degree));
}

void TFxMotionBlurDlg::DistBarChange()
{
    m_effect->Distance = DistBar->GetPosition();
    DistEdit->SetPosition(m_effect->Distance);
    ParamsChanged();
}

void TFxMotionBlurDlg::DegBarChange()
{
    m_effect->Degree = DegBar->GetPosition();
    DegEdit->SetPosition(m_effect->Degree);
    Direction->SetDirection(DialOfDegree(m_effect->Degree));
    ParamsChanged();
}

void TFxMotionBlurDlg::DistEditChange()
{
    m_effect->Distance = DistEdit->GetPosition();
    DistBar->SetPosition(m_effect->Distance);
    ParamsChanged();
}

void TFxMotionBlurDlg::DegEditChange()
{
    m_effect->Degree = DegEdit->GetPosition();
    DegBar->SetPosition(m_effect->Degree);
    Direction->SetDirection(DialOfDegree(m_effect->Degree));
    ParamsChanged();
}

void TFxMotionBlurDlg::DirectionChange()
{
    m_effect->Degree = DegreeOfDial(Direction->GetDirection());
    DegEdit->SetPosition(m_effect->Degree);
    DegBar->SetPosition(m_effect->Degree);
    ParamsChanged();
}
