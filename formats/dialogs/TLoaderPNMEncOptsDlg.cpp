/*
 * Maps a true "BinaryEncoding" to item 1 and false to item 0, and back, the same way in both
 * modes.
 */
#include "TLoaderPNMEncOptsDlg.h"

#include "GParamSet.h"

TLoaderPNMEncOptsDlg::TLoaderPNMEncOptsDlg(GParamSet& options, Mode mode)
    : TLoaderOptionsDlg(options), m_mode(mode)
{
}

void TLoaderPNMEncOptsDlg::ReadOptions()
{
    bool binary = false;
    m_options.GetBool("BinaryEncoding", binary);
    m_itemIndex = binary ? 1 : 0;
}

void TLoaderPNMEncOptsDlg::WriteOptions()
{
    m_options.SetBool("BinaryEncoding", m_itemIndex == 1);
}
