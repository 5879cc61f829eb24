// The save options of the Photoshop saver: uncompressed or RLE compression ("Compression").
#pragma once
#include "TLoaderRadioGroupDlg.h"

class TLoaderPSDEncOptsDlg : public TLoaderRadioGroupDlg
{
  public:
    explicit TLoaderPSDEncOptsDlg(GParamSet& options);
};
