// The platform's TWAIN source manager: the built-in module "TWAIN_32.DLL", whose export with the
// ordinal 1 is DSM_Entry. Its sources are SANE's devices (SaneSource); it loads only where SANE
// does. One program's session at a time, with one open source, all on the caller's thread.
//
// The manager itself answers DG_CONTROL with DAT_PARENT (MSG_OPENDSM with a pointer to the
// application's window handle, MSG_CLOSEDSM), DAT_IDENTITY (MSG_GETDEFAULT, MSG_GETFIRST,
// MSG_GETNEXT, MSG_USERSELECT with the source choice dialog, MSG_OPENDS, MSG_CLOSEDS) and
// DAT_STATUS; triplets with a destination go to the open source of that Id. The source chosen
// last is the default one, kept in "win.ini", section "twain", key "default source".
#pragma once
#include "twain.h"

#include <string>
#include <vector>

namespace twain
{

// Makes the module loadable (once per process): LoadLibrary("TWAIN_32.DLL") then succeeds where
// SANE loads, and GetProcAddress(module, MAKEINTRESOURCE(1)) gives DSM_Entry.
void InstallSourceManager();

// Whether the source manager can work here: SANE loads. (Stands for the manager's file being
// present in the Windows folder.)
bool SourceManagerAvailable();

TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                    TW_MEMREF pData);

// The window message a source posts to the application's window to be seen by DAT_EVENT:
// wParam the TWAIN message (MSG_XFERREADY, MSG_CLOSEDSREQ), lParam the source's Id.
UINT SourceEventMessage();

} // namespace twain
