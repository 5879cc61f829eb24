/*
 * Connects the selection tool classes to the program's dialogs and clipboard. The hooks are set on
 * the classes, not on single tools, and each panel factory receives the tool that its panel is
 * for; removal replaces the hooks with empty ones.
 */
#include "SelectionToolHosts.h"

#include "Clipboard.h"
#include "SelFormToolMode.h"
#include "SelFormToolModeDlg.h"
#include "SelLassoToolMode.h"
#include "SelLassoToolModeDlg.h"
#include "SelMagicWandToolMode.h"
#include "SelMagicWandToolModeDlg.h"

#include <new>

void InstallSelectionToolHosts()
{
    // With the nothrow form, a failed allocation of the panel gives a null pointer instead of
    // std::bad_alloc.
    SelFormToolMode::SetHost({[](SelFormToolMode* tool) -> SelFormPanel*
                              { return new (std::nothrow) SelFormToolModeDlg(tool->GetShape(), tool); },
                              [](const GString& text) { Clipboard().CopyText(text); }});
    SelMagicWandToolMode::SetPanelFactory([](SelMagicWandToolMode* tool) -> MagicWandPanel*
                                          { return new (std::nothrow) SelMagicWandToolModeDlg(tool); });
    SelLassoToolMode::SetHost({[](SelLassoToolMode* tool) -> SelLassoPanel*
                               { return new (std::nothrow) SelLassoToolModeDlg(tool); },
                               nullptr});
}

void RemoveSelectionToolHosts()
{
    SelFormToolMode::SetHost({});
    SelMagicWandToolMode::SetPanelFactory(nullptr);
    SelLassoToolMode::SetHost({});
}
