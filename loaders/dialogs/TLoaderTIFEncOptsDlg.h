// The save options of the TIFF saver: uncompressed or PackBits ("Compression"). The saver also
// knows values without an item here (LZW, Deflate); such a value selects uncompressed, so OK always
// writes an item that was shown selected.
#pragma once
#include "TLoaderRadioGroupDlg.h"

class TLoaderTIFEncOptsDlg : public TLoaderRadioGroupDlg
{
  public:
    explicit TLoaderTIFEncOptsDlg(GParamSet& options);
};
