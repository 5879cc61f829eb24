/*
 * Gives the text tool a factory for its option panel, which yields null when memory runs out.
 */
#include "TextToolHosts.h"

#include "TextToolMode.h"
#include "TextToolModeDlg.h"

#include <new>

void InstallTextToolHosts()
{
    TextToolMode::SetPanelFactory([](TextToolMode* tool) -> TextPanel*
                                  { return new (std::nothrow) TextToolModeDlg(tool); });
}

void RemoveTextToolHosts()
{
    TextToolMode::SetPanelFactory(nullptr);
}
