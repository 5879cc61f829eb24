#include "TLoaderPCDDecOptsDlg.h"

#include "GParamSet.h"

TLoaderPCDDecOptsDlg::TLoaderPCDDecOptsDlg(GParamSet& options) : TLoaderOptionsDlg(options) {}

void TLoaderPCDDecOptsDlg::CheckButton(int number)
{
    if (IsButtonEnabled(number))
        m_checked = number;
}

void TLoaderPCDDecOptsDlg::ReadOptions()
{
    m_limited = false;
    m_options.GetBool("LimitResolution", m_limited);
    int resolution = 0;
    m_options.GetInt("Resolution", resolution);
    // A value outside the buttons checks none.
    m_checked = resolution >= 1 && resolution <= 5 ? resolution : 0;
}

void TLoaderPCDDecOptsDlg::WriteOptions()
{
    // No button of the first four checked: the last one counts.
    m_options.SetInt("Resolution", m_checked >= 1 && m_checked <= 4 ? m_checked : 5);
}
