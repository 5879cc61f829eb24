#include "TFxEdgesDlg.h"

#include "FxEdges.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kContoursId = 49647;
const int kHorizontalEdgesId = 49589;
const int kVerticalEdgesId = 50151;
const int kIntensityId = 49611;

TTrackBar* MakeBar(TFxEdgesDlg* panel, int top, int height, int maximum, int frequency)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(0, top, 177, height);
    bar->SetMin(0);
    bar->SetMax(maximum);
    bar->SetFrequency(frequency);
    return bar;
}

TIntEdit* MakeEdit(TFxEdgesDlg* panel, int top, int tabOrder, int maximum)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(178, top, 25, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(maximum);
    edit->SetMin(0);
    return edit;
}

TLabel* MakeLabel(TFxEdgesDlg* panel, int top, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetLeft(16);
    label->SetTop(top);
    label->SetCaption(LoadRStr(stringId));
    return label;
}
} // namespace

TFxEdgesDlg::TFxEdgesDlg(FxEdges* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 162);
    SetCaption(effect->GetDisplayName().GetData());

    Konturen = new TCheckBox(this);
    Konturen->SetParent(this);
    Konturen->SetBounds(16, 4, 145, 17);
    Konturen->SetCaption(LoadRStr(kContoursId));
    // The vertical radius sits under the label for horizontal edges, and the other way round.
    Label1 = MakeLabel(this, 26, kHorizontalEdgesId);
    VertBar = MakeBar(this, 40, 29, FxEdges::kMaxRadius, 1);
    VertEdit = MakeEdit(this, 40, 4, FxEdges::kMaxRadius);
    Label2 = MakeLabel(this, 70, kVerticalEdgesId);
    HorzBar = MakeBar(this, 84, 25, FxEdges::kMaxRadius, 1);
    HorzEdit = MakeEdit(this, 84, 5, FxEdges::kMaxRadius);
    Label3 = MakeLabel(this, 114, kIntensityId);
    IntensBar = MakeBar(this, 128, 25, 100, 10);
    IntensBar->SetPageSize(5);
    IntensEdit = MakeEdit(this, 128, 6, 100);

    Konturen->OnClick = [this](TObject*) { KonturenClick(); };
    VertBar->OnChange = [this](TObject*) { VertBarChange(); };
    HorzBar->OnChange = [this](TObject*) { HorzBarChange(); };
    IntensBar->OnChange = [this](TObject*) { IntensBarChange(); };
    VertEdit->OnChange = [this](TObject*) { VertEditChange(); };
    HorzEdit->OnChange = [this](TObject*) { HorzEditChange(); };
    IntensEdit->OnChange = [this](TObject*) { IntensEditChange(); };

    HideTrackBarSelection(VertBar->GetHandle());
    HideTrackBarSelection(HorzBar->GetHandle());
    HideTrackBarSelection(IntensBar->GetHandle());
}

void TFxEdgesDlg::UpdateControls()
{
    Konturen->SetChecked(m_effect->Contour);
    VertBar->SetPosition(m_effect->Y);
    VertEdit->SetPosition(m_effect->Y);
    HorzBar->SetPosition(m_effect->X);
    HorzEdit->SetPosition(m_effect->X);
    IntensBar->SetPosition(m_effect->Intensity);
    IntensEdit->SetPosition(m_effect->Intensity);
}

void TFxEdgesDlg::KonturenClick()
{
    m_effect->Contour = Konturen->GetChecked();
    ParamsChanged();
}

void TFxEdgesDlg::VertBarChange()
{
    m_effect->Y = VertBar->GetPosition();
    VertEdit->SetPosition(m_effect->Y);
    ParamsChanged();
}

void TFxEdgesDlg::HorzBarChange()
{
    m_effect->X = HorzBar->GetPosition();
    HorzEdit->SetPosition(m_effect->X);
    ParamsChanged();
}

void TFxEdgesDlg::IntensBarChange()
{
    m_effect->Intensity = IntensBar->GetPosition();
    IntensEdit->SetPosition(m_effect->Intensity);
    ParamsChanged();
}

// The edits fire only for what the user typed.
void TFxEdgesDlg::VertEditChange()
{
    m_effect->Y = VertEdit->GetPosition();
    VertBar->SetPosition(m_effect->Y);
    ParamsChanged();
}

void TFxEdgesDlg::HorzEditChange()
{
    m_effect->X = HorzEdit->GetPosition();
    HorzBar->SetPosition(m_effect->X);
    ParamsChanged();
}

void TFxEdgesDlg::IntensEditChange()
{
    m_effect->Intensity = IntensEdit->GetPosition();
    IntensBar->SetPosition(m_effect->Intensity);
    ParamsChanged();
}
