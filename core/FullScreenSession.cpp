/*
 * Switches the main window to full screen, keeping its earlier window state for the way back.
 */
#include "FullScreenSession.h"

#include "CoreHost.h"

namespace BV
{

bool FullScreenSession::Start()
{
    // Read before the switch, so End restores the state from before full screen.
    m_savedWindowState = g_coreHost.GetWindowState();
    g_coreHost.SetFullScreen(true);
    return true;
}

void FullScreenSession::End()
{
    g_coreHost.SetFullScreen(false);
    g_coreHost.SetWindowState(m_savedWindowState);
}

} // namespace BV
