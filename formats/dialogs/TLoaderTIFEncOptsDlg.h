// The save options of the TIFF saver: uncompressed or PackBits ("Compression").
#pragma once
#include "TLoaderRadioGroupDlg.h"

class TLoaderTIFEncOptsDlg : public TLoaderRadioGroupDlg
{
  public:
    explicit TLoaderTIFEncOptsDlg(GParamSet& options);
};
