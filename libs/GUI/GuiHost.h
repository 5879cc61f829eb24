// What the toolkit asks of the program it serves: the skins folder (the track bar's bitmaps), the
// title of the program's own message dialogs and the user settings file in which those dialogs keep
// their "do not show again" answers. The start-up fills in the hooks; a hook left empty gives the
// answer of a toolkit without a program (no folder, no title, nothing kept).
#pragma once
#include "GFileName.h"
#include "GString.h"

#include <functional>

class GIniFile;

struct GuiHost
{
    // The skins folder, ending in a separator.
    std::function<GFileName()> skinsFolder;
    // The product title that captions the program's message dialogs.
    std::function<GString()> productTitle;
    // A new settings object on the user settings file, owned by the caller; none when there is none.
    std::function<GIniFile*()> openUserSettings;

    // The hooks with their defaults.
    GFileName GetSkinsFolder() const { return skinsFolder ? skinsFolder() : GFileName(); }
    GString GetProductTitle() const { return productTitle ? productTitle() : GString(); }
    GIniFile* OpenUserSettings() const { return openUserSettings ? openUserSettings() : nullptr; }
};

extern GuiHost g_guiHost;
