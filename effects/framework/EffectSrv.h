// The registry of the program's effects: holds the menu's list of built-in effect ids and makes
// effect objects by their ids from the table of effects it is given, and lists and runs the filter
// plug-ins found in the user's plug-in folders. Made once by the start-up; the layers and sessions
// that take an effect own it from then on.
#pragma once
#include "EffectFactory.h"
#include "EffectRegistration.h"
#include "FilterPluginProgram.h"
#include "GFileName.h"
#include "PSPluginInfo.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

class TMenuItem;

typedef std::vector<EffectId> EffectIdVector;

class EffectSrv : public EffectFactory
{
  public:
    // Knows no effect.
    EffectSrv();
    // Makes the effects of the table, which must outlive the service.
    explicit EffectSrv(std::span<const EffectRegistration> effects);
    EffectSrv(const EffectSrv&) = delete;
    EffectSrv& operator=(const EffectSrv&) = delete;
    ~EffectSrv() override;

    // A new effect of the built-in effect with that id, owned by the caller; null for an unused
    // or unknown id, without memory, or when the effect cannot be used. Initialised, it starts
    // with its defaults; a preset other than -1 is then selected. Its listener is this service.
    Effect* CreateEffect(EffectId id, bool initialise, int preset) override;

    // The built-in effects in the order the effects menu takes them.
    const EffectIdVector& GetBuiltInEffects() const { return m_builtIn; }

    // The user's effect files ("fx" in the user data folder) and the program's ("media/fx" in
    // the program folder), each with a trailing separator.
    static GFileName GetUserFxFolder();
    static GFileName GetMediaFxFolder();

    // The listener of every effect made here: passes the change to the main window's effect
    // parameter panel when it has one; else nothing.
    void OnEffectParamsChanged(Effect* effect);
    // Where the main window's effect parameter panel takes a change on (its fast preview, or the
    // effect session and the quick preview); set while the panel exists, empty otherwise.
    void SetParameterPanelRefresh(std::function<void()> refresh) { m_refreshPanel = std::move(refresh); }

    // ---- filter plug-ins
    // What the plug-ins ask of the program; set by the start-up.
    void SetPluginProgram(FilterPluginProgram program) { m_pluginProgram = std::move(program); }
    // Scans the plug-in folders anew and refills the plug-in submenu below its first two items
    // (the settings item and its separator): one item per plug-in, Tag its index, in a submenu
    // per category. Only files whose resource section describes a usable filter are loaded, so
    // no other file's code ever runs. An empty list shows the disabled item "Empty".
    void BuildFilterPluginMenu(TMenuItem* menu);
    // Adds the plug-ins one file describes (a path relative to the current folder or absolute);
    // false when it describes none the program can run.
    bool LoadFilterPlugin(const std::string& file, TMenuItem* menu);
    GString GetPluginName(int index) override;
    // Runs the plug-in of the index on the layer; the rectangle is not used (the plug-in takes the
    // selection's bounds). On success the layer holds the result; otherwise it is unchanged.
    bool RunFilterPlugin(BV::Layer* layer, const GRect& rect, int index) override;
    // The record of the index, or null.
    const PSPluginInfo* GetPluginInfo(int index) const;
    // The plug-ins found by the last scan.
    int GetPluginCount() const { return m_pluginCount; }

  private:
    void ScanPluginFolder(const std::filesystem::path& folder, TMenuItem* menu,
                          const FilterPluginFolders& settings, std::set<std::filesystem::path>& visited,
                          int depth);
    // Stores the record under the next index and gives it its menu item; false when a plug-in
    // of the same category and name was found before.
    bool AddFilterPlugin(std::unique_ptr<PSPluginInfo> info, TMenuItem* menu);
    bool IsPluginListed(const PSPluginInfo& info) const;

    // The plug-ins by index, in loading order.
    std::map<int, std::unique_ptr<PSPluginInfo>> m_plugins;
    int m_pluginCount = 0;
    // The resource sections the records' version data points into.
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_pluginSections;
    FilterPluginProgram m_pluginProgram;

    std::span<const EffectRegistration> m_effects;
    EffectIdVector m_builtIn;
    std::function<void()> m_refreshPanel;
};
