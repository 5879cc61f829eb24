/*
 * Sets up a two-item radio group dialog with no default item.
 */
#include "TLoaderPSDEncOptsDlg.h"

namespace
{
const RadioGroupLayout kLayout = {169, 121, 49453, 8, 8, 153, 65, 49864, 50112, 8, 88, 88, 88};
}

TLoaderPSDEncOptsDlg::TLoaderPSDEncOptsDlg(GParamSet& options)
    : TLoaderRadioGroupDlg(options, "Compression", 2, kLayout)
{
}
