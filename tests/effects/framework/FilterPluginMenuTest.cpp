// Filter plug-in discovery: which files of the plug-in folders become menu items, grouped by
// category, and that no file's code runs unless its description names a usable filter.
#include "EffectSrv.h"
#include "ScopedEnv.h"
#include "TestPlugins.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace testplugins;

namespace
{

// The submenu below its first two items: "category/name=tag" for every plug-in item, and the
// caption of any other item.
std::vector<std::string> Lines(TMenuItem& menu)
{
    std::vector<std::string> lines;
    // The count starts at 2 because the settings item and the line below it come first in the
    // submenu, so a submenu without plug-ins still gives the one line its "Empty" item makes.
    for (int i = 2; i < menu.GetCount(); ++i)
    {
        TMenuItem* item = menu.GetItem(i);
        // An item without children is not a category, so its caption is listed alone and its
        // disabled state is spelled out for the comparison.
        if (item->GetCount() == 0)
        {
            lines.push_back(std::string(item->GetCaption().c_str()) +
                            (item->GetEnabled() ? "" : " (disabled)"));
            continue;
        }
        for (int j = 0; j < item->GetCount(); ++j)
            lines.push_back(std::string(item->GetCaption().c_str()) + "/" +
                            item->GetItem(j)->GetCaption().c_str() + "=" +
                            std::to_string(item->GetItem(j)->GetTag()));
    }
    return lines;
}

// Sorted, so that a comparison does not depend on the order in which the files of a folder are
// found.
std::vector<std::string> Names(const EffectSrv& service)
{
    std::vector<std::string> names;
    for (int i = 0; i < service.GetPluginCount(); ++i)
        names.push_back(service.GetPluginInfo(i)->name.GetData());
    std::sort(names.begin(), names.end());
    return names;
}

// Tells which file a record was loaded from, which the name cannot do when two files describe the
// same plug-in.
std::string ModuleFile(const PSPluginInfo& info)
{
    char path[4096] = {};
    GetModuleFileNameA(info.module, path, sizeof path);
    return std::filesystem::path(path).filename().string();
}

class FilterPluginMenu : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works on files that
        // were never put in place.
        ASSERT_FALSE(first.Path().empty());
        for (const char* name :
             {"invert", "rate2", "failprep", "norgb", "nooutput", "leaker", "twin_a", "marker", "lying_count",
              "lying_name", "lying_length", "unterminated", "nocase", "pimi", "both"})
            first.Add(std::string(name) + ".8bf", std::string(name) + ".8bf");
        first.Add("a.8BF", "a.8BF");
        first.Add("b.dll", "b.dll");
        first.Add("sub.8bf", "deeper/sub.8bf");
        // A file with the right extension but no module inside. The stream is a temporary, so the
        // file is written and closed at the end of this statement, before any search.
        std::ofstream(first.Path() / "x.8bf") << "not a module\n";
        second.Add("twin_b.8bf", "twin_b.8bf");
        // The order in this list matters: the first folder holds twin_a and the second twin_b,
        // which describe the same plug-in.
        dirs = first.Path().string() + ";" + second.Path().string();
    }

    // Members are destroyed in reverse order, so the menu and the service go before the folders
    // that hold the plug-in files.
    Folder first, second;
    std::string dirs;
    EffectSrv service;
    std::unique_ptr<TMenuItem> menu = PluginMenu();
};

TEST_F(FilterPluginMenu, OnlyUsableFiltersOfPluginFilesGetItemsGroupedByCategory)
{
    const std::string marker = (first.Path() / "started").string();
    // Set before the menu is built, because the marker plug-in looks for this path when its module
    // starts.
    testenv::ScopedEnv markerPath("BROVISTA_TEST_PLUGIN_MARKER", marker.c_str());
    UseFolders(service, dirs);
    service.BuildFilterPluginMenu(menu.get());

    // Eleven names from the files of both folders. Twin appears once although two files describe
    // it, and norgb, marker, lying_name, lying_length, unterminated and the text file x.8bf give
    // none. b.dll and the file in the subfolder are not tried with these settings.
    EXPECT_EQ(Names(service),
              (std::vector<std::string>{"Both through PiPL", "Every second pixel", "Failing prepare",
                                        "Invert", "Leaker", "Lying count", "No output", "Old style",
                                        "Selections only", "Twin", "Upper case extension"}));
    ASSERT_EQ(menu->GetCount(), 4); // settings, line, "Brovista Tests", "Old style"
    EXPECT_EQ(std::string(menu->GetItem(0)->GetCaption().c_str()), "Settings...");
    EXPECT_TRUE(menu->GetItem(1)->IsLine());
    TMenuItem* tests = menu->Find("Brovista Tests");
    ASSERT_NE(tests, nullptr);
    // The eleven plug-ins less "Old style", which sits in a category of its own.
    EXPECT_EQ(tests->GetCount(), 10);
    TMenuItem* old = menu->Find("Old style");
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->GetCount(), 1);
    // Each item's Tag is its plug-in's index, and the index names it.
    for (TMenuItem* category : {tests, old})
        for (int i = 0; i < category->GetCount(); ++i)
        {
            TMenuItem* item = category->GetItem(i);
            // The tag is all an item carries to its handler, so the test goes back from the tag to
            // the record and compares both the name and the category with what the menu shows.
            EXPECT_EQ(std::string(service.GetPluginName(int(item->GetTag())).GetData()),
                      item->GetCaption().c_str());
            EXPECT_EQ(std::string(service.GetPluginInfo(int(item->GetTag()))->category.GetData()),
                      category->GetCaption().c_str());
        }
    // The module that describes no filter was never loaded: its start-up code did not run.
    EXPECT_FALSE(std::filesystem::exists(marker));
    // Loaded as a module it would have left its mark.
    HMODULE loaded = LoadLibraryA((first.Path() / "marker.8bf").string().c_str());
    ASSERT_NE(loaded, nullptr);
    // The counter-check for the missing mark above: without it that check would also pass if the
    // plug-in could never write the file.
    EXPECT_TRUE(std::filesystem::exists(marker));
    // An index past the end or below zero gives an empty name instead of reaching outside the
    // list.
    EXPECT_EQ(std::string(service.GetPluginName(99).GetData()), "");
    EXPECT_EQ(std::string(service.GetPluginName(-1).GetData()), "");
}

TEST_F(FilterPluginMenu, TheFirstOfTwoEqualPluginsWinsByTheFoldersOrder)
{
    UseFolders(service, dirs);
    service.BuildFilterPluginMenu(menu.get());
    // IndexOf answers -1 for a name that is not listed, so the index is checked before its record
    // is dereferenced.
    ASSERT_GE(IndexOf(service, "Twin"), 0);
    EXPECT_EQ(ModuleFile(*service.GetPluginInfo(IndexOf(service, "Twin"))), "twin_a.8bf");
    const std::vector<std::string> lines = Lines(*menu);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Brovista Tests/Twin=" + std::to_string(IndexOf(service, "Twin"))),
              1);

    UseFolders(service, second.Path().string() + ";" + first.Path().string());
    service.BuildFilterPluginMenu(menu.get());
    EXPECT_EQ(ModuleFile(*service.GetPluginInfo(IndexOf(service, "Twin"))), "twin_b.8bf");
    // Indices follow the order of the search: twin_b is the sole plug-in of the folder now
    // searched first, so it gets 0.
    EXPECT_EQ(IndexOf(service, "Twin"), 0);
}

TEST_F(FilterPluginMenu, RebuildingGivesTheSameItemsAndTags)
{
    // With subfolders searched too, deeper/sub.8bf joins the eleven plug-ins of the default
    // search, which makes twelve.
    UseFolders(service, dirs, true, true);
    service.BuildFilterPluginMenu(menu.get());
    const std::vector<std::string> once = Lines(*menu);
    service.BuildFilterPluginMenu(menu.get());
    // The lines hold captions, order and tags, so equality covers all three. A rebuild that kept
    // the old items would give 24 lines here instead of 12.
    EXPECT_EQ(Lines(*menu), once);
    EXPECT_EQ(service.GetPluginCount(), 12);
    EXPECT_EQ(once.size(), 12u);
}

TEST_F(FilterPluginMenu, TypeAndSubsDecideWhichFilesAreTried)
{
    struct Case
    {
        // The first pair is the setting given to the search, the second what it should find: b.dll
        // when type is off, the subfolder's plug-in when subs is on.
        bool type, subs;
        bool dll, sub;
    };
    for (const Case& c : {Case{true, false, false, false}, Case{false, false, true, false},
                          Case{true, true, false, true}, Case{false, true, true, true}})
    {
        UseFolders(service, dirs, c.type, c.subs);
        service.BuildFilterPluginMenu(menu.get());
        SCOPED_TRACE(std::string("type ") + (c.type ? "on" : "off") + ", subs " + (c.subs ? "on" : "off"));
        // a.8BF is a plug-in file whatever the case of its extension; b.dll only without Type.
        EXPECT_GE(IndexOf(service, "Upper case extension"), 0);
        EXPECT_EQ(IndexOf(service, "Library extension") >= 0, c.dll);
        EXPECT_EQ(IndexOf(service, "In a subfolder") >= 0, c.sub);
        EXPECT_EQ(menu->Find("More Tests") != nullptr, c.sub);
    }
}

TEST_F(FilterPluginMenu, WithoutFoldersOrPluginsTheSubmenuSaysEmpty)
{
    // No text at all, separators with nothing between them, a folder that does not exist, and a
    // file named where a folder belongs.
    for (const std::string& folders : {std::string(), std::string(";;"), second.Path().string() + "/missing",
                                       (first.Path() / "x.8bf").string()})
    {
        UseFolders(service, folders);
        service.BuildFilterPluginMenu(menu.get());
        EXPECT_EQ(Lines(*menu), (std::vector<std::string>{"Empty (disabled)"})) << folders;
        EXPECT_EQ(service.GetPluginCount(), 0);
    }
    // Without the program's settings there is nothing to search either.
    service.SetPluginProgram(FilterPluginProgram());
    service.BuildFilterPluginMenu(menu.get());
    EXPECT_EQ(Lines(*menu), (std::vector<std::string>{"Empty (disabled)"}));
}

TEST_F(FilterPluginMenu, ARecordComesFromThePiPLBeforeThePIMI)
{
    UseFolders(service, dirs);
    service.BuildFilterPluginMenu(menu.get());
    // This module describes itself in both forms under different names, so the name in the list
    // shows which form was read, and the other name must be absent.
    EXPECT_EQ(IndexOf(service, "Both through PIMI"), -1);
    const int pipl = IndexOf(service, "Both through PiPL");
    ASSERT_GE(pipl, 0);
    const PSPluginInfo& both = *service.GetPluginInfo(pipl);
    EXPECT_NE(both.version, nullptr);
    // The address is looked up in the module the record holds, which also shows that the record's
    // module is the loaded one.
    EXPECT_EQ(both.entryPoint, reinterpret_cast<PluginEntryProc>(GetProcAddress(both.module, "PluginMain")));
    // The old form: name and category from the text after the data, entry ENTRYPOINT1, all cases.
    const PSPluginInfo& old = *service.GetPluginInfo(IndexOf(service, "Old style"));
    EXPECT_EQ(std::string(old.category.GetData()), "Old style");
    EXPECT_EQ(old.version, nullptr);
    EXPECT_EQ(old.entryPoint, reinterpret_cast<PluginEntryProc>(GetProcAddress(old.module, "ENTRYPOINT1")));
    EXPECT_EQ(old.mode[0], 0x10);
    // The entry's four one-byte fields are compared at once. Both strings get their length
    // explicitly, since the two zero bytes would otherwise end them early.
    for (const FilterCaseInfo& entry : old.cases)
        EXPECT_EQ(std::string(&entry.inputHandling, 4), std::string("\1\1\0\0", 4));
}

TEST_F(FilterPluginMenu, MenuItemsRunTheProgramsHandler)
{
    UseFolders(service, dirs);
    FilterPluginProgram program;
    program.folders = [this]
    {
        FilterPluginFolders folders;
        // This pointer leads into the fixture's own string, which lives longer than the menu built
        // from it.
        folders.dirs = dirs.c_str();
        return folders;
    };
    std::vector<intptr_t> clicked;
    // The handler receives the clicked item as its sender and reads the plug-in index from the
    // tag, the way a program would choose what to run.
    program.onClick = [&](TObject* sender) { clicked.push_back(static_cast<TMenuItem*>(sender)->GetTag()); };
    service.SetPluginProgram(program);
    service.BuildFilterPluginMenu(menu.get());
    TMenuItem* item = menu->Find("Brovista Tests")->Find("Invert");
    ASSERT_NE(item, nullptr);
    item->Click();
    // Comparing the whole list shows that one click ran the handler exactly once.
    EXPECT_EQ(clicked, (std::vector<intptr_t>{IndexOf(service, "Invert")}));
}

} // namespace
