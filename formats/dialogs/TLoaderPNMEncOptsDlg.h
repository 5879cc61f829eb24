// The save options of the portable pixmap and greymap savers: ASCII or binary encoding
// ("BinaryEncoding"). The mode only names the format in the caption and the items.
#pragma once
#include "TLoaderOptionsDlg.h"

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

  protected:
    void ReadOptions() override;
    void WriteOptions() override;

  private:
    Mode m_mode;
    int m_itemIndex = 0;
};
