// The toolkit's answers from the program, set for a test while it lives: the skins folder, the
// product title and the user settings file; the hooks that were there before come back after.
#pragma once
#include "GIniFile.h"
#include "GuiHost.h"

#include <string>
#include <utility>

namespace guitest
{

class ScopedGuiHost
{
  public:
    ScopedGuiHost() : m_saved(g_guiHost) {}
    ScopedGuiHost(const ScopedGuiHost&) = delete;
    ScopedGuiHost& operator=(const ScopedGuiHost&) = delete;
    ~ScopedGuiHost() { g_guiHost = std::move(m_saved); }

    // The folder ends in a separator.
    ScopedGuiHost& SkinsFolder(const std::string& folder)
    {
        g_guiHost.skinsFolder = [folder] { return GFileName(folder.c_str()); };
        return *this;
    }
    ScopedGuiHost& ProductTitle(const std::string& title)
    {
        g_guiHost.productTitle = [title] { return GString(title.c_str()); };
        return *this;
    }
    ScopedGuiHost& UserSettings(const std::string& file)
    {
        g_guiHost.openUserSettings = [file] { return new GIniFile(GFileName(file.c_str())); };
        return *this;
    }

  private:
    GuiHost m_saved;
};

} // namespace guitest
