/*
 * Connects the gradient and flood-fill tools to their option panels through factory hooks, so the
 * tools need not know the dialog classes.
 */
#include "FillToolHosts.h"

#include "FloodFillToolMode.h"
#include "FloodFillToolModeDlg.h"
#include "GradientToolMode.h"
#include "GradientToolModeDlg.h"

#include <new>

void InstallFillToolHosts()
{
    // With the nothrow form of new, a lack of memory gives a null panel instead of an exception.
    GradientToolMode::SetPanelFactory([](GradientToolMode* tool) -> GradientPanel*
                                      { return new (std::nothrow) GradientToolModeDlg(tool); });
    FloodFillToolMode::SetPanelFactory([](FloodFillToolMode* tool) -> FloodFillPanel*
                                       { return new (std::nothrow) FloodFillToolModeDlg(tool); });
}

void RemoveFillToolHosts()
{
    GradientToolMode::SetPanelFactory(nullptr);
    FloodFillToolMode::SetPanelFactory(nullptr);
}
