// The save options of the portable pixmap and greymap savers: ASCII or binary encoding
// ("BinaryEncoding"). The mode only names the format in the caption and the items.
#pragma once
#include "TLoaderOptionsDlg.h"

class TRadioGroup;

class TLoaderPNMEncOptsDlg : public TLoaderOptionsDlg
{
  public:
    enum Mode : unsigned char
    {
        Pixmap = 0,
        Greymap = 1
    };

    TLoaderPNMEncOptsDlg(GParamSet& options, Mode mode);

    Mode GetMode() const { return m_mode; }
    // 0 ASCII, 1 binary.
    int GetItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index) { m_itemIndex = index == 1 ? 1 : 0; }
    // The group while the window is up.
    TRadioGroup* GetGroup() const { return m_group; }

  protected:
    void ReadOptions() override;
    void WriteOptions() override;
    std::unique_ptr<TLoaderOptionsForm> BuildForm() override;
    void ShowInControls() override;
    void TakeFromControls() override;
    void ForgetControls() override { m_group = nullptr; }

  private:
    Mode m_mode;
    int m_itemIndex = 0;
    TRadioGroup* m_group = nullptr;
};
