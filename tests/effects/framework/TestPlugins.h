// The test filter plug-ins (built into TEST_PLUGIN_DIR) laid out in plug-in folders of a test's
// own, and what the plug-ins record of their runs.
#pragma once
#include "EffectSrv.h"
#include "PSPluginInfo.h"
#include "TMenuItem.h"
#include "module.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace testplugins
{

inline std::filesystem::path Built(const std::string& file)
{
    return std::filesystem::path(TEST_PLUGIN_DIR) / file;
}

// A fresh folder below the temporary folder, removed with the object.
class Folder
{
  public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bv-plugins-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~Folder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::filesystem::path& Path() const { return m_path; }
    // Copies a built plug-in into the folder (or a sub-folder of it) under a name.
    void Add(const std::string& built, const std::string& as) const
    {
        const std::filesystem::path target = m_path / as;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(Built(built), target, std::filesystem::copy_options::overwrite_existing);
    }

  private:
    std::filesystem::path m_path;
};

// The plug-in submenu as the main window makes it: the settings item and its separator.
inline std::unique_ptr<TMenuItem> PluginMenu()
{
    auto menu = std::make_unique<TMenuItem>(nullptr);
    menu->SetCaption("Plug-in filter");
    auto* settings = new TMenuItem(nullptr);
    settings->SetCaption("Settings...");
    menu->Add(settings);
    auto* line = new TMenuItem(nullptr);
    line->SetCaption("-");
    menu->Add(line);
    return menu;
}

inline void UseFolders(EffectSrv& service, const std::string& dirs, bool onlyPluginFiles = true,
                       bool subfolders = false)
{
    FilterPluginProgram program;
    program.folders = [=]
    {
        FilterPluginFolders folders;
        folders.dirs = dirs.c_str();
        folders.onlyPluginFiles = onlyPluginFiles;
        folders.subfolders = subfolders;
        return folders;
    };
    service.SetPluginProgram(program);
}

// The index of the listed plug-in of that name, or -1.
inline int IndexOf(const EffectSrv& service, const std::string& name)
{
    for (int i = 0; i < service.GetPluginCount(); ++i)
        if (const PSPluginInfo* info = service.GetPluginInfo(i); info && name == info->name.GetData())
            return i;
    return -1;
}

// What the plug-in of the record logged since its log was last cleared.
inline std::string Log(const PSPluginInfo& info)
{
    using LogProc = const char* (*)();
    auto log = reinterpret_cast<LogProc>(GetProcAddress(info.module, "TestPluginLog"));
    return log ? log() : "(no log)";
}

inline void ClearLog(const PSPluginInfo& info)
{
    using ClearProc = void (*)();
    if (auto clear = reinterpret_cast<ClearProc>(GetProcAddress(info.module, "TestPluginClearLog")))
        clear();
}

} // namespace testplugins
