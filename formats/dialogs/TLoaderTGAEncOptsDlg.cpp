/*
 * Only a "Compression" of 1 checks the box; another value, such as 2, unchecks it and is written
 * back as 0.
 */
#include "TLoaderTGAEncOptsDlg.h"

#include "GParamSet.h"

TLoaderTGAEncOptsDlg::TLoaderTGAEncOptsDlg(GParamSet& options) : TLoaderOptionsDlg(options) {}

void TLoaderTGAEncOptsDlg::ReadOptions()
{
    int value = 0;
    m_options.GetInt("Compression", value);
    m_rle = value == 1;
}

void TLoaderTGAEncOptsDlg::WriteOptions()
{
    m_options.SetInt("Compression", m_rle ? 1 : 0);
}
