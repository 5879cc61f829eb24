/*
 * Registers the factory that makes the horizon tool's panel; it gives null instead of throwing
 * when the allocation fails.
 */
#include "HorizonToolHosts.h"

#include "HorizonToolMode.h"
#include "HorizonToolModeDlg.h"

#include <new>

void InstallHorizonToolHosts()
{
    HorizonToolMode::SetPanelFactory([](HorizonToolMode* tool) -> HorizonPanel*
                                     { return new (std::nothrow) HorizonToolModeDlg(tool); });
}

void RemoveHorizonToolHosts()
{
    HorizonToolMode::SetPanelFactory(nullptr);
}
