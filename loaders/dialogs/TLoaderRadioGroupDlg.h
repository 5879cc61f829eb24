// An option dialog of one radio group whose selected item is an integer option ("Compression" of
// the GIF, PSD and TIFF savers): the item of the option's index is selected; a value without an
// item selects the default item (none for a dialog without one), and OK writes the selected
// item's index.
#pragma once
#include "GString.h"
#include "TLoaderOptionsDlg.h"

class TRadioGroup;

// Where a radio group dialog puts its window and controls; the texts are string ids.
struct RadioGroupLayout
{
    int clientWidth;
    int clientHeight;
    int captionId;
    int groupLeft;
    int groupTop;
    int groupWidth;
    int groupHeight;
    int groupCaptionId;
    int itemsId;
    int okLeft;
    int okTop;
    int cancelLeft;
    int cancelTop;
};

class TLoaderRadioGroupDlg : public TLoaderOptionsDlg
{
  public:
    TLoaderRadioGroupDlg(GParamSet& options, const GString& key, int itemCount,
                         const RadioGroupLayout& layout, int defaultIndex = -1);

    // -1 when no item is selected.
    int GetItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index) { m_itemIndex = index >= 0 && index < m_itemCount ? index : -1; }
    int GetItemCount() const { return m_itemCount; }
    // The group while the window is up.
    TRadioGroup* GetGroup() const { return m_group; }

    // The window of the layout with its radio group (items from the layout's string).
    static std::unique_ptr<TLoaderOptionsForm> MakeForm(const GString& caption,
                                                        const RadioGroupLayout& layout, TRadioGroup*& group);

  protected:
    void ReadOptions() override;
    void WriteOptions() override;
    std::unique_ptr<TLoaderOptionsForm> BuildForm() override;
    void ShowInControls() override;
    void TakeFromControls() override;
    void ForgetControls() override { m_group = nullptr; }

  private:
    GString m_key;
    int m_itemCount;
    RadioGroupLayout m_layout;
    int m_defaultIndex;
    int m_itemIndex = -1;
    TRadioGroup* m_group = nullptr;
};
