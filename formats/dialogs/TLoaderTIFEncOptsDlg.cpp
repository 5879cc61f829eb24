/*
 * Sets up the radio-group dialog with two "Compression" items, indexes 0 and 1.
 */
#include "TLoaderTIFEncOptsDlg.h"

TLoaderTIFEncOptsDlg::TLoaderTIFEncOptsDlg(GParamSet& options)
    : TLoaderRadioGroupDlg(options, "Compression", 2)
{
}
