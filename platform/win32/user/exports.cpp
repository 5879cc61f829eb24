/*
 * Fills the table of built-in exports with functions of three system modules and sets the loaders
 * of two rich edit modules. Each row of a local table pairs a module and a name with an address,
 * and one loop registers them all, so another function needs only another row.
 */
#include "exports.h"

#include "bitblt.h"
#include "builtinmodule.h"
#include "controls/richedit.h"
#include "layered.h"
#include "menu.h"
#include "shell/shellitem.h"

#include <mutex>

namespace
{
struct Export
{
    const char* module;
    const char* name;
    FARPROC proc;
};

// The cast drops the signature; whoever calls through the result must first cast it back to the
// function's own type.
template <typename F> FARPROC Proc(F* f)
{
    return reinterpret_cast<FARPROC>(f);
}
} // namespace

namespace win32
{
void RegisterUserExports()
{
    static std::once_flag once;
    // A thread that arrives during the first run waits here, so it never goes on with a
    // half-filled table.
    std::call_once(once,
                   []
                   {
                       const Export table[] = {
                           {"user32.dll", "SetMenuInfo", Proc(SetMenuInfo)},
                           {"user32.dll", "GetMenuInfo", Proc(GetMenuInfo)},
                           {"user32.dll", "SetLayeredWindowAttributes", Proc(SetLayeredWindowAttributes)},
                           {"user32.dll", "UpdateLayeredWindow", Proc(UpdateLayeredWindow)},
                           {"msimg32.dll", "AlphaBlend", Proc(AlphaBlend)},
                           {"msimg32.dll", "TransparentBlt", Proc(TransparentBlt)},
                           {"shell32.dll", "SHCreateItemFromParsingName", Proc(SHCreateItemFromParsingName)},
                       };
                       for (const Export& e : table)
                           RegisterBuiltinExport(e.module, e.name, e.proc);
                       // Loading the rich edit modules registers their class.
                       SetBuiltinModuleLoader("riched20.dll", controls::LoadRichEdit20);
                       SetBuiltinModuleLoader("riched32.dll", controls::LoadRichEdit32);
                   });
}
} // namespace win32
