/*
 * Sets up a two-item radio group dialog with item 0 as default.
 */
#include "TLoaderTIFEncOptsDlg.h"

namespace
{
const RadioGroupLayout kLayout = {169, 140, 50080, 8, 8, 153, 93, 49643, 50111, 8, 108, 88, 108};
}

TLoaderTIFEncOptsDlg::TLoaderTIFEncOptsDlg(GParamSet& options)
    : TLoaderRadioGroupDlg(options, "Compression", 2, kLayout, 0)
{
}
