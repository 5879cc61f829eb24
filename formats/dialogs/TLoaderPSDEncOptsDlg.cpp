/*
 * Sets up the radio-group dialog with two "Compression" items, indexes 0 and 1.
 */
#include "TLoaderPSDEncOptsDlg.h"

TLoaderPSDEncOptsDlg::TLoaderPSDEncOptsDlg(GParamSet& options)
    : TLoaderRadioGroupDlg(options, "Compression", 2)
{
}
