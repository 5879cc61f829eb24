#include "TFxBlurDlg.h"

#include "FxBlur.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kHorizontalRadiusId = 49592;
const int kVerticalRadiusId = 50154;

TTrackBar* MakeBar(TFxBlurDlg* panel, int top)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(8, top, 161, 25);
    bar->SetMin(0);
    bar->SetMax(FxBlur::kMaxRadius);
    bar->SetFrequency(4);
    return bar;
}

TIntEdit* MakeEdit(TFxBlurDlg* panel, int top, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(170, top, 25, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(FxBlur::kMaxRadius);
    edit->SetMin(0);
    return edit;
}

TLabel* MakeLabel(TFxBlurDlg* panel, int left, int top, int width, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(left, top, width, 13);
    label->SetCaption(LoadRStr(stringId));
    return label;
}
} // namespace

TFxBlurDlg::TFxBlurDlg(FxBlur* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 201, 90);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = MakeLabel(this, 10, 8, 90, kHorizontalRadiusId);
    Label2 = MakeLabel(this, 8, 46, 79, kVerticalRadiusId);
    HorzBar = MakeBar(this, 20);
    VertBar = MakeBar(this, 60);
    VertEdit = MakeEdit(this, 60, 2);
    HorzEdit = MakeEdit(this, 20, 3);

    HorzBar->OnChange = [this](TObject*) { HorzBarChange(); };
    VertBar->OnChange = [this](TObject*) { VertBarChange(); };
    HorzEdit->OnChange = [this](TObject*) { HorzEditChange(); };
    VertEdit->OnChange = [this](TObject*) { VertEditChange(); };

    HideTrackBarSelection(HorzBar->GetHandle());
    HideTrackBarSelection(VertBar->GetHandle());
}

void TFxBlurDlg::UpdateControls()
{
    HorzBar->SetPosition(m_effect->X);
    VertBar->SetPosition(m_effect->Y);
    HorzEdit->SetPosition(m_effect->X);
    VertEdit->SetPosition(m_effect->Y);
}

void TFxBlurDlg::HorzBarChange()
{
    m_effect->X = HorzBar->GetPosition();
    HorzEdit->SetPosition(m_effect->X);
    ParamsChanged();
}

void TFxBlurDlg::VertBarChange()
{
    m_effect->Y = VertBar->GetPosition();
    VertEdit->SetPosition(m_effect->Y);
    ParamsChanged();
}

// The edits fire only for what the user typed.
void TFxBlurDlg::HorzEditChange()
{
    m_effect->X = HorzEdit->GetPosition();
    HorzBar->SetPosition(m_effect->X);
    ParamsChanged();
}

void TFxBlurDlg::VertEditChange()
{
    m_effect->Y = VertEdit->GetPosition();
    VertBar->SetPosition(m_effect->Y);
    ParamsChanged();
}
