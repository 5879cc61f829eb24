// The save options of the Targa saver: one check box for RLE compression ("Compression" 1).
#pragma once
#include "TLoaderOptionsDlg.h"

class TLoaderTGAEncOptsDlg : public TLoaderOptionsDlg
{
  public:
    explicit TLoaderTGAEncOptsDlg(GParamSet& options);

    bool IsRleChecked() const { return m_rle; }
    void SetRleChecked(bool checked) { m_rle = checked; }

  protected:
    void ReadOptions() override;
    void WriteOptions() override;

  private:
    bool m_rle = false;
};
