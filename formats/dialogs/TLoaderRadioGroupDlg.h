// An option dialog of one radio group whose selected item is an integer option ("Compression" of
// the GIF, PSD and TIFF savers): the item of the option's index is selected (none when out of
// range), and OK writes the selected item's index.
#pragma once
#include "GString.h"
#include "TLoaderOptionsDlg.h"

class TLoaderRadioGroupDlg : public TLoaderOptionsDlg
{
  public:
    TLoaderRadioGroupDlg(GParamSet& options, const GString& key, int itemCount);

    // -1 when no item is selected.
    int GetItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index) { m_itemIndex = index >= 0 && index < m_itemCount ? index : -1; }

  protected:
    void ReadOptions() override;
    void WriteOptions() override;

  private:
    GString m_key;
    int m_itemCount;
    int m_itemIndex = -1;
};
