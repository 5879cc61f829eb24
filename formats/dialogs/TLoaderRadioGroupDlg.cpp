/*
 * Carries one integer option, under the key given at construction, to the selected item and back.
 */
#include "TLoaderRadioGroupDlg.h"

#include "GParamSet.h"

TLoaderRadioGroupDlg::TLoaderRadioGroupDlg(GParamSet& options, const GString& key, int itemCount)
    : TLoaderOptionsDlg(options), m_key(key), m_itemCount(itemCount)
{
}

void TLoaderRadioGroupDlg::ReadOptions()
{
    int value = -1;
    m_options.GetInt(m_key, value);
    // Values outside the items select none: with three items, 3 becomes -1.
    SetItemIndex(value);
}

void TLoaderRadioGroupDlg::WriteOptions()
{
    m_options.SetInt(m_key, m_itemIndex);
}
