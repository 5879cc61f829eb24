#include "TFxDeinterlaceDlg.h"

#include "FxDeinterlace.h"
#include "RStr.h"
#include "TRadioGroup.h"

namespace
{
const int kRemoveLinesId = 50208;
const int kEvenOddId = 50256;
const int kInterpolationId = 49609;
const int kNoLinearId = 49635;

// The items are the lines of one string, its line breaks written as "\n" in the string table.
TRadioGroup* MakeGroup(TFxDeinterlaceDlg* panel, int top, int captionId, int itemsId)
{
    TRadioGroup* group = new TRadioGroup(panel);
    group->SetParent(panel);
    group->SetBounds(8, top, 189, 61);
    group->SetCaption(LoadRStr(captionId));
    GString items = LoadRStrGString(itemsId);
    items.UnescapeNewlines();
    group->GetItems()->SetText(items.GetData());
    return group;
}
} // namespace

TFxDeinterlaceDlg::TFxDeinterlaceDlg(FxDeinterlace* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 205, 138);
    SetCaption(effect->GetDisplayName().GetData());

    Lines = MakeGroup(this, 4, kRemoveLinesId, kEvenOddId);
    Interpol = MakeGroup(this, 71, kInterpolationId, kNoLinearId);
    Lines->OnClick = [this](TObject*) { LinesClick(); };
    Interpol->OnClick = [this](TObject*) { InterpolClick(); };
}

void TFxDeinterlaceDlg::UpdateControls()
{
    Lines->SetItemIndex(m_effect->Odd);
    Interpol->SetItemIndex(m_effect->Interp);
}

void TFxDeinterlaceDlg::LinesClick()
{
    // A group without a checked item leaves the parameter as it is.
    if (Lines->GetItemIndex() < 0)
        return;
    m_effect->Odd = Lines->GetItemIndex();
    ParamsChanged();
}

void TFxDeinterlaceDlg::InterpolClick()
{
    if (Interpol->GetItemIndex() < 0)
        return;
    m_effect->Interp = Interpol->GetItemIndex();
    ParamsChanged();
}
