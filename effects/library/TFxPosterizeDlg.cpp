#include "TFxPosterizeDlg.h"

#include "FxPosterize.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kGradesId = 50066;
}

TFxPosterizeDlg::TFxPosterizeDlg(FxPosterize* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 54);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(10, 10, 60, 13);
    // The text brings its own colon.
    Label1->SetCaption(LoadRStr(kGradesId));
    LevelsBar = new TTrackBar(this);
    LevelsBar->SetParent(this);
    LevelsBar->SetBounds(0, 24, 177, 25);
    LevelsBar->SetMin(2);
    LevelsBar->SetMax(256);
    LevelsBar->SetFrequency(16);
    LevelsBar->SetPosition(3);
    LevelsEdit = new TIntEdit(this);
    LevelsEdit->SetParent(this);
    LevelsEdit->SetBounds(176, 24, 29, 21);
    LevelsEdit->SetTabOrder(1);
    LevelsEdit->SetMax(256);
    LevelsEdit->SetMin(2);

    LevelsBar->OnChange = [this](TObject*) { LevelsBarChange(); };
    LevelsEdit->OnChange = [this](TObject*) { LevelsEditChange(); };
    HideTrackBarSelection(LevelsBar->GetHandle());
}

void TFxPosterizeDlg::UpdateControls()
{
    m_updating = true;
    LevelsBar->SetPosition(m_effect->Levels);
    LevelsEdit->SetPosition(m_effect->Levels);
    m_updating = false;
}

void TFxPosterizeDlg::LevelsBarChange()
{
    if (m_updating)
        return;
    m_effect->Levels = LevelsBar->GetPosition();
    LevelsEdit->SetPosition(m_effect->Levels);
    ParamsChanged();
}

void TFxPosterizeDlg::LevelsEditChange()
{
    if (m_updating)
        return;
    m_effect->Levels = LevelsEdit->GetPosition();
    m_updating = true;
    LevelsBar->SetPosition(m_effect->Levels);
    m_updating = false;
    ParamsChanged();
}
