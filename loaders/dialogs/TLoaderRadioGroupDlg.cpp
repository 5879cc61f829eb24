/*
 * Ties one integer option to the selected item of a radio group. The index goes through
 * SetItemIndex both when it comes from the set and when it comes from the group, so it is either
 * -1 or below the item count. MakeForm is static, which gives other dialogs the same window
 * without this option handling.
 */
#include "TLoaderRadioGroupDlg.h"

#include "GParamSet.h"
#include "RStr.h"
#include "TLoaderOptionsForm.h"
#include "TRadioGroup.h"

TLoaderRadioGroupDlg::TLoaderRadioGroupDlg(GParamSet& options, const GString& key, int itemCount,
                                           const RadioGroupLayout& layout, int defaultIndex)
    : TLoaderOptionsDlg(options), m_key(key), m_itemCount(itemCount), m_layout(layout),
      m_defaultIndex(defaultIndex)
{
}

void TLoaderRadioGroupDlg::ReadOptions()
{
    int value = -1;
    m_options.GetInt(m_key, value);
    // With two items and default 0, a stored 5 becomes -1 here and then 0; with the default left
    // at -1 it stays -1.
    SetItemIndex(value);
    if (m_itemIndex < 0)
        SetItemIndex(m_defaultIndex);
}

void TLoaderRadioGroupDlg::WriteOptions()
{
    m_options.SetInt(m_key, m_itemIndex);
}

std::unique_ptr<TLoaderOptionsForm>
TLoaderRadioGroupDlg::MakeForm(const GString& caption, const RadioGroupLayout& layout, TRadioGroup*& group)
{
    auto form =
        std::make_unique<TLoaderOptionsForm>(layout.clientWidth, layout.clientHeight, caption, layout.okLeft,
                                             layout.okTop, layout.cancelLeft, layout.cancelTop);
    // The form owns the group; the caller's pointer is valid only as long as the form.
    group = new TRadioGroup(form.get());
    group->SetParent(form.get());
    group->SetBounds(layout.groupLeft, layout.groupTop, layout.groupWidth, layout.groupHeight);
    group->SetCaption(LoadRStrGString(layout.groupCaptionId).GetData());
    TLoaderOptionsForm::LoadItems(group->GetItems(), layout.itemsId);
    return form;
}

std::unique_ptr<TLoaderOptionsForm> TLoaderRadioGroupDlg::BuildForm()
{
    // The items come from the layout's string, but SetItemIndex checks against m_itemCount, so the
    // two have to agree.
    return MakeForm(LoadRStrGString(m_layout.captionId), m_layout, m_group);
}

void TLoaderRadioGroupDlg::ShowInControls()
{
    m_group->SetItemIndex(m_itemIndex);
}

void TLoaderRadioGroupDlg::TakeFromControls()
{
    SetItemIndex(m_group->GetItemIndex());
}
