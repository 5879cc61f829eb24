/*
 * Sets up the radio-group dialog with three "Compression" items, indexes 0 to 2.
 */
#include "TLoaderGIFEncOptsDlg.h"

TLoaderGIFEncOptsDlg::TLoaderGIFEncOptsDlg(GParamSet& options)
    : TLoaderRadioGroupDlg(options, "Compression", 3)
{
}
