#include "SelectionToolHosts.h"

#include "Clipboard.h"
#include "SelFormToolMode.h"
#include "SelFormToolModeDlg.h"
#include "SelMagicWandToolMode.h"
#include "SelMagicWandToolModeDlg.h"

#include <new>

void InstallSelectionToolHosts()
{
    SelFormToolMode::SetHost({[](SelFormToolMode* tool) -> SelFormPanel*
                              { return new (std::nothrow) SelFormToolModeDlg(tool->GetShape(), tool); },
                              [](const GString& text) { Clipboard().CopyText(text); }});
    SelMagicWandToolMode::SetPanelFactory([](SelMagicWandToolMode* tool) -> MagicWandPanel*
                                          { return new (std::nothrow) SelMagicWandToolModeDlg(tool); });
}

void RemoveSelectionToolHosts()
{
    SelFormToolMode::SetHost({});
    SelMagicWandToolMode::SetPanelFactory(nullptr);
}
