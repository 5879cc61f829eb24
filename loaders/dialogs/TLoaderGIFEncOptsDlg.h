// The save options of the CompuServe GIF saver: uncompressed, RLE or LZW compression ("Compression").
#pragma once
#include "TLoaderRadioGroupDlg.h"

class TLoaderGIFEncOptsDlg : public TLoaderRadioGroupDlg
{
  public:
    explicit TLoaderGIFEncOptsDlg(GParamSet& options);

  protected:
    std::unique_ptr<TLoaderOptionsForm> BuildForm() override;
};
