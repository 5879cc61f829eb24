/*
 * Moves quality, progressive and Exif-holding settings between the option set and the dialog's
 * fields.
 */
#include "TLoaderJPGEncOptsDlg.h"

#include "GParamSet.h"

#include <algorithm>

TLoaderJPGEncOptsDlg::TLoaderJPGEncOptsDlg(GParamSet& options) : TLoaderOptionsDlg(options) {}

void TLoaderJPGEncOptsDlg::SetQuality(int quality)
{
    m_quality = std::clamp(quality, 1, 100);
}

void TLoaderJPGEncOptsDlg::ReadOptions()
{
    int quality = m_quality;
    m_options.GetInt("Quality", quality);
    // Going through SetQuality limits what was read: 250 becomes 100 and 0 becomes 1.
    SetQuality(quality);
    m_options.GetBool("Progressive", m_progressive);
    m_options.GetBool("HoldExif", m_holdExif);
}

void TLoaderJPGEncOptsDlg::WriteOptions()
{
    m_options.SetInt("Quality", m_quality);
    m_options.SetBool("Progressive", m_progressive);
    m_options.SetBool("HoldExif", m_holdExif);
}
