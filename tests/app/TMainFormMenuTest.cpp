// The main window's menu: the tree with its names, order, shortcuts and states, the texts from the
// program's English table, the task-assistant pages, the numeric-pad zoom keys, the scanning
// items and the skinned bar built from it.
#include "TMainForm.h"

#include "BuildEffectsMenu.h"
#include "Core.h"
#include "FakeEffectFactory.h"
#include "GModule.h"
#include "GuiTestSupport.h"
#include "HasLocalScanDevice.h"
#include "JpegSkinLoader.h"
#include "NcTextButton.h"
#include "OracleTools.h"
#include "PeerProcess.h"
#include "PixelMemory.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ScopedEnv.h"
#include "ScratchProgramFolder.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TOpenDialog.h"
#include "TSaveDialog.h"
#include "TThread.h"
#include "TestEnv.h"
#include "UnbuiltCommands.h"
#include "scripted.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

std::string Caption(const TMenuItem* item)
{
    return item->GetCaption().c_str();
}

// The sub-items' names in order; a separator shows as "-", an unnamed item as its caption.
std::vector<std::string> Children(const TMenuItem* item)
{
    std::vector<std::string> names;
    for (int i = 0; i < item->GetCount(); ++i)
    {
        const TMenuItem* child = item->GetItem(i);
        names.push_back(child->IsLine()              ? "-"
                        : child->GetName().IsEmpty() ? Caption(child)
                                                     : child->GetName().c_str());
    }
    return names;
}

using testenv::SkinsFolder;

// The main window as its constructor leaves it: the menu built, its texts set, the bar made from
// it and the scanning question asked.
class TMainFormMenuTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        InitModule(GetModuleHandleA(nullptr));
        m_workingFolder = std::filesystem::current_path();
        // The tool bars read their images from the program's skins.
        const std::string folder = apptest::MakeScratchProgramFolder("program");
        ASSERT_TRUE(testenv::WriteFile(folder + "Version.cfg", "[Version]\nVendor=Acme\nAppName=Pixo\n"));
        m_programDir.emplace("BROVISTA_PROGRAM_DIR", folder.c_str());
        m_programFolder = folder;
        // SANE with the backends of the test's own: the form asks it at construction.
        m_saneFolder = testenv::MakeScratchDir("sane");
        ASSERT_TRUE(testenv::WriteFile(m_saneFolder + "dll.conf", SaneBackends()));
        m_saneConfig.emplace("SANE_CONFIG_DIR", m_saneFolder.c_str());
        BeforeForm();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_form = std::make_unique<TMainForm>(nullptr, MainFormServices{});
    }
    void TearDown() override
    {
        m_form.reset();
        m_saneConfig.reset();
        m_programDir.reset();
        // The window makes the program folder the current one.
        std::filesystem::current_path(m_workingFolder);
        GuiFixture::TearDown();
    }

    // The lines of SANE's "dll.conf" while the form is made: no backend.
    virtual std::string SaneBackends() const { return "# none\n"; }
    // Runs before the form is made; a skip or failure there leaves the form unmade.
    virtual void BeforeForm() {}

    TMenuItem* Find(const char* name)
    {
        TMenuItem* item = m_form->FindMenuItem(name);
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    // The item holding the sub-items of the named one: SetMenu moved those of each shown top-level
    // item into the popup of its bar button, the buttons in the order of the shown items.
    TMenuItem* Below(const char* name)
    {
        TMenuItem* item = Find(name);
        TMenuItem* root = m_form->MainMenu1->GetItems();
        if (!item || item->GetParent() != root || !item->GetVisible())
            return item;
        size_t button = 0;
        for (int i = 0; i < root->IndexOf(item); ++i)
            if (root->GetItem(i)->GetVisible())
                ++button;
        EXPECT_EQ(item->GetCount(), 0) << name << " kept items the bar's popup should hold";
        return m_form->GetMenuButtonItems(button);
    }

    std::unique_ptr<TMainForm> m_form;
    std::optional<testenv::ScopedEnv> m_programDir;
    std::optional<testenv::ScopedEnv> m_saneConfig;
    std::string m_programFolder;
    std::string m_saneFolder;
    std::filesystem::path m_workingFolder;
};

} // namespace

TEST_F(TMainFormMenuTest, TopLevelItemsAndTheirOrder)
{
    EXPECT_EQ(
        Children(m_form->MainMenu1->GetItems()),
        (std::vector<std::string>{"FileMI", "EditMI", "PictureMI", "LayerMI", "SelectionMI", "EffectsMI",
                                  "ViewMI", "WindowsMI", "ServicesMI", "TasksMI", "HelpMI"}));
    // A bar button for each shown one: the services menu is hidden.
    EXPECT_EQ(m_form->GetMenuButtons().size(), 10u);
    // The effects menu is built from the Core's effect service; without one nothing is below it.
    ASSERT_EQ(Core::GetEffectSrv(), nullptr);
    EXPECT_EQ(Below("EffectsMI")->GetCount(), 0);
    EXPECT_EQ(m_form->PluginMenuItem, nullptr);
}

TEST_F(TMainFormMenuTest, SubmenusInMenuOrder)
{
    struct Case
    {
        const char* parent;
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {"FileMI",
         {"FileNewItem",
          "FileOpenItem",
          "SearchImageMI",
          "MRUFilesMI",
          "-",
          "OpenWithMasterAppMI",
          "OptimizeWithMasterAppMI",
          "OpenWithBrovistaMI",
          "-",
          "FileCloseItem",
          "FileSaveItem",
          "FileSaveAsItem",
          "JPEGWizardItem",
          "-",
          "PicMergeItem",
          "-",
          "FileCaptureItem",
          "-",
          "TWAINItem",
          "-",
          "BatchItem",
          "-",
          "PrintItem",
          "LayoutPrintItem",
          "-",
          "PrefsItem",
          "HQRenderingMI",
          "-",
          "ViewerAboutMI",
          "-",
          "FileExitItem"}},
        {"TWAINItem", {"SelectSourceItem", "ScanItem"}},
        {"PasteMenu", {"PasteObjItem", "PastePicItem", "PastePicObjItem"}},
        {"ObjOrderItem", {"ObjUpItem", "ObjDownItem", "ObjOneUpItem", "ObjOneDownItem"}},
        {"ViewMI",
         {"ZoomInItem", "ZoomOutItem", "AdaptWindowSizeMI", "-", "ViewAllItem", "ViewNoZoomMI", "Zoom100MI",
          "ZoomToSelectionMI", "ZoomToObjectMI", "-", "FullScreenItem", "-", "Lineale1", "Raster1"}},
        {"ArrangeWindowsMI",
         {"CascadeFramesMI", "TileFramesHorzMI", "TileFramesVertMI", "TileFramesMatrixMI",
          "WindowMinimizeItem"}},
        {"HelpMI",
         {"Hilfethemen1", "-", "TutorialVideoMI", "-", "NorvaneInfoMI", "OnlineWorkshopsMI", "-", "-",
          "HelpAboutItem"}},
        {"Tutor02MI",
         {"Tutor0201MI", "Tutor0202MI", "Tutor0203MI", "Tutor0204MI", "Tutor0205MI", "Tutor0206MI"}},
    };
    for (const Case& c : cases)
        if (TMenuItem* parent = Below(c.parent))
        {
            EXPECT_EQ(Children(parent), c.children) << c.parent;
        }
}

TEST_F(TMainFormMenuTest, ShortCuts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"FileNewItem", "Ctrl+N"},
        {"FileSaveAsItem", "Ctrl+U"},
        {"JPEGWizardItem", "Alt+I"},
        {"SelectSourceItem", "Ctrl+Shift+Q"},
        {"ScanItem", "Ctrl+Q"},
        {"PastePicItem", "Ctrl+Shift+V"},
        {"Pic90LeftItem", "Shift+W"},
        {"PicFlipVertItem", "Ctrl+J"},
        {"MaskToObjItem", "Ctrl+Up"},
        {"DelObjItem", "Del"},
        {"ObjUpItem", "Shift+PgUp"},
        {"ObjOneDownItem", "Ctrl+PgDn"},
        {"MergeAllObjItem", "Ctrl+Shift+Down"},
        {"ObjShadowItem", "Alt+S"},
        {"DelMaskItem", "Shift+Del"},
        {"ViewAllItem", "F10"},
        {"Zoom100MI", "Ctrl+Alt+0"},
        {"FullScreenItem", "F9"},
        {"BrowserItem", "Ctrl+B"},
        {"Hilfethemen1", "F1"},
        {"ZoomInItem", "Num +"},
        {"ZoomOutItem", "Num -"},
        {"PicInfoItem", ""},
        {"FileExitItem", ""},
    };
    for (const auto& [name, text] : cases)
        if (TMenuItem* item = Find(name))
        {
            EXPECT_EQ(std::string(ShortCutToText(item->GetShortCut()).c_str()), text) << name;
        }
}

TEST_F(TMainFormMenuTest, HiddenAndDisabledItems)
{
    const char* hidden[] = {"OpenWithMasterAppMI",
                            "OptimizeWithMasterAppMI",
                            "OpenWithBrovistaMI",
                            "HQRenderingMI",
                            "ViewerAboutMI",
                            "DeleteMI",
                            "ClearClipboardMI",
                            "LoadLayerMI",
                            "SaveLayerMI",
                            "ViewNoZoomMI",
                            "Lineale1",
                            "Raster1",
                            "WindowMinimizeItem",
                            "EffectTwMI",
                            "ServicesMI",
                            "OnlineWorkshopsMI",
                            "TutorialVideoMI"};
    for (const char* name : hidden)
        if (TMenuItem* item = Find(name))
        {
            EXPECT_FALSE(item->GetVisible()) << name;
        }
    for (const char* name : {"UndoItem", "RedoItem", "ScanItem", "SelectSourceItem"})
        if (TMenuItem* item = Find(name))
        {
            EXPECT_FALSE(item->GetEnabled()) << name;
        }
    for (const char* name :
         {"FileMI", "FileOpenItem", "CutItem", "ServiceTILMI", "StatusBarMI", "HelpAboutItem"})
        if (TMenuItem* item = Find(name))
        {
            EXPECT_TRUE(item->GetVisible()) << name;
            // The weblog's command is still to come.
            EXPECT_EQ(item->GetEnabled(), !UnbuiltCommands::Contains(name)) << name;
        }
    // The separator before the hidden items of the edit menu goes with them.
    TMenuItem* edit = Below("EditMI");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->GetItem(edit->IndexOf(Find("DeleteMI")) + 1)->IsLine());
    EXPECT_FALSE(edit->GetItem(edit->IndexOf(Find("DeleteMI")) + 1)->GetVisible());
    // Hidden items keep their handlers: showing one needs no further wiring.
    EXPECT_TRUE(static_cast<bool>(Find("ViewerAboutMI")->OnClick));
    EXPECT_EQ(m_form->FindMenuItem("NoSuchItem"), nullptr);
}

TEST_F(TMainFormMenuTest, CaptionsAndHintsFromTheEnglishTable)
{
    struct Case
    {
        const char* name;
        std::string caption;
        std::string hint;
    };
    const Case cases[] = {
        {"FileMI", "File", ""},
        {"FileOpenItem", "Open...", ""},
        {"FileSaveAsItem", "Save as...", ""},
        {"JPEGWizardItem", "Save for Internet...", "Get a preview of the compressed image and save"},
        {"ScanItem", "Acquire...", "Acquire...|Acquire image from TWAIN-compatible device"},
        {"PrefsItem", "Settings...", "Settings|Change program settings"},
        {"FileExitItem", "Exit", "Exit|Close Acme Pixo"},
        {"OpenWithMasterAppMI", "Bild mit Master öffnen...", ""},
        {"HQRenderingMI", "Hohe Darstellungsqualität", ""},
        {"Pic90LeftItem", "90° rotation left", "90° rotation|Left-rotate image by 90°"},
        {"ObjDownItem", "To back", "Object to bottom| Brings the active object to the bottom"},
        {"MaskMaxItem", "Grow Selection", "Expand mask"},
        {"MaskSaveItem", "Save mask...", ""},
        {"ObjVignetteItem", "Vignette...", ""},
        {"ZoomToObjectMI", "Object", ""},
        {"Tutor03MI", "Effects && filters", ""},
        {"Tutor0405MI", "Change page size", ""},
        {"ServiceTILMI", std::string(LoadRStr(50421).c_str()) + "...", ""},
        {"HelpAboutItem", "About Acme Pixo...", "About|Displays program information and copyright"},
        {"WindowMinimizeItem", "&Alle minimieren", ""},
    };
    for (const Case& c : cases)
        if (TMenuItem* item = Find(c.name))
        {
            EXPECT_EQ(Caption(item), c.caption) << c.name;
            EXPECT_EQ(std::string(item->GetHint().c_str()), c.hint) << c.name;
        }
    // The mask dialogs: filters with the title without the vendor.
    EXPECT_EQ(std::string(m_form->MaskSaveDlg->GetFilter().c_str()), "Pixo Mask (*.hnm)|*.hnm");
    EXPECT_EQ(std::string(m_form->MaskLoadDlg->GetFilter().c_str()), "Pixo Mask (*.hnm)|*.hnm");
    EXPECT_EQ(std::string(m_form->MaskLoadDlg->GetTitle().c_str()), "Open mask");
    EXPECT_EQ(std::string(m_form->MaskSaveDlg->GetTitle().c_str()), "Save mask...");
}

// Without the program's strings every item with a string id loses its design text: the caption
// is the empty text (with its "..." where it has one), never the design text.
TEST_F(TMainFormMenuTest, AMissingStringGivesAnEmptyCaption)
{
    // A second tree of its own owner: the form's menu already has its texts.
    TComponent owner(nullptr);
    TMainMenu* menu = m_form->CreateMenuTree(owner);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetOwner(), &owner);
    const auto find = [&owner](const char* name)
    {
        auto* item = dynamic_cast<TMenuItem*>(owner.FindComponent(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    };
    ASSERT_EQ(Caption(find("FileMI")), "&Datei") << "the design text before the texts are set";
    // A module that has no strings at all.
    InitModule(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7e570)));
    ::testing::internal::CaptureStderr();
    m_form->SetMenuTexts(owner);
    const std::string log = ::testing::internal::GetCapturedStderr();
    InitModule(GetModuleHandleA(nullptr));
    EXPECT_EQ(Caption(find("FileMI")), "");
    EXPECT_EQ(Caption(find("CutItem")), "");
    EXPECT_EQ(std::string(find("CutItem")->GetHint().c_str()), "");
    EXPECT_EQ(Caption(find("FileOpenItem")), "...");
    EXPECT_EQ(Caption(find("OpenWithMasterAppMI")), "Bild mit Master öffnen...");
    // The form's own items keep their texts.
    EXPECT_EQ(Caption(Find("FileMI")), "File");
    // Each missing id is logged once, though several items share it.
    EXPECT_NE(log.find("LoadRStr(49356)"), std::string::npos);
    EXPECT_EQ(log.find("LoadRStr(49175)"), log.rfind("LoadRStr(49175)"));
}

TEST_F(TMainFormMenuTest, TaskAssistantItemsCarryTheirPages)
{
    TMenuItem* tasks = Below("TasksMI");
    ASSERT_NE(tasks, nullptr);
    std::vector<intptr_t> tags;
    for (int i = 0; i < tasks->GetCount(); ++i)
    {
        EXPECT_EQ(tasks->GetItem(i)->GetTag(), 0) << i;
        for (int k = 0; k < tasks->GetItem(i)->GetCount(); ++k)
            tags.push_back(tasks->GetItem(i)->GetItem(k)->GetTag());
    }
    std::vector<intptr_t> pages;
    for (int page = 1; page <= 19; ++page)
        pages.push_back(page);
    EXPECT_EQ(tags, pages);
}

TEST_F(TMainFormMenuTest, ScanItemsFollowTheAnswer)
{
    // The handlers as they work once their commands are built.
    UnbuiltCommands::AllBuiltScope built;
    for (bool available : {true, false, true})
    {
        m_form->EnableScanMenuItems(available);
        EXPECT_EQ(Find("ScanItem")->GetEnabled(), available);
        EXPECT_EQ(Find("SelectSourceItem")->GetEnabled(), available);
        EXPECT_TRUE(Find("TWAINItem")->GetEnabled());
    }
}

TEST_F(TMainFormMenuTest, TutorialVideoItemShowsOnlyWithAnInstalledVideo)
{
    EXPECT_FALSE(Find("TutorialVideoMI")->GetVisible());
    EXPECT_EQ(Caption(Find("TutorialVideoMI")), "Video-Tutorial");

    // The video named in "Install.cfg" and the player beside the program folder.
    ASSERT_TRUE(testenv::WriteFile(m_programFolder + "Install.cfg", "[Web]\nTutorialVideo_1=intro.avi\n"));
    const std::filesystem::path player =
        std::filesystem::path(m_programFolder).parent_path().parent_path() / "Camtasia" / "CamPlay.exe";
    std::filesystem::create_directories(player.parent_path());
    ASSERT_TRUE(testenv::WriteFile(player.string(), "player"));
    m_form.reset();
    m_form = std::make_unique<TMainForm>(nullptr, MainFormServices{});
    std::filesystem::remove(player);
    EXPECT_TRUE(Find("TutorialVideoMI")->GetVisible());
    EXPECT_EQ(Caption(Find("TutorialVideoMI")), "Video tutorial");
}

namespace
{

class TMainFormMenuBarTest : public TMainFormMenuTest
{
  protected:
    // The skins come from the toolkit's skin service, as at the program's start.
    void BeforeForm() override
    {
        const std::string folder = SkinsFolder();
        if (folder.empty() || !std::filesystem::exists(folder + "Main.skin"))
            GTEST_SKIP() << "the generated skin set is not built";
        testenv::UsePixelMemory();
        // The skin's colours, as the program reads them at start from its skin folder.
        m_savedColors = g_skinColors;
        m_colorsSaved = true;
        g_skinColors.Read(GetSkinsFolder());
        m_skins = std::make_unique<SkinSrv>(GFileName(folder.c_str()));
        m_previousSkins = SkinSrv::GetInstance();
        SkinSrv::SetInstance(m_skins.get());
    }
    void SetUp() override
    {
        TMainFormMenuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_form->IsSkinApplied());
        m_form->Show();
        Pump();
        m_form->SetBounds(20, 20, 560, 640);
        m_form->SetCaption("Acme Pixo");
    }
    void TearDown() override
    {
        m_form.reset();
        if (m_skins)
            SkinSrv::SetInstance(m_previousSkins);
        m_skins.reset();
        if (m_colorsSaved)
            g_skinColors = m_savedColors;
        TMainFormMenuTest::TearDown();
    }

    // Offers the key to the form's shortcut dispatch with the modifiers held down; true when taken.
    bool PressKey(UINT vk, std::initializer_list<UINT> modifiers = {})
    {
        for (UINT m : modifiers)
            m_display->InjectKey(m, true);
        Pump();
        TWMKey message{WM_KEYDOWN, static_cast<WORD>(vk), 0, 0};
        const bool handled = m_form->IsShortCut(message);
        for (UINT m : modifiers)
            m_display->InjectKey(m, false);
        Pump();
        return handled;
    }

    // Clicks the menu button and gives the window's picture with the popup drawn where it opens;
    // an empty picture when no popup showed.
    raster::OwnedSurface DropDownShot(size_t button)
    {
        RECT form{};
        GetWindowRect(m_form->GetHandle(), &form);
        raster::OwnedSurface shot;
        bool shown = false;
        win32::SetScriptedAnswers(
            [&](HWND window, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                EXPECT_EQ(kind, win32::ModalKind::Menu);
                RECT r{};
                GetWindowRect(window, &r);
                shot = win32::ReadWindowPixels(m_form->GetHandle());
                raster::OwnedSurface menu = win32::ReadWindowPixels(window);
                for (int y = 0; y < menu.height && r.top - form.top + y < shot.height; ++y)
                    for (int x = 0; x < menu.width && r.left - form.left + x < shot.width; ++x)
                        shot.Row(r.top - form.top + y)[r.left - form.left + x] = menu.Row(y)[x];
                shown = true;
                return 0;
            });
        const NcButton* b = m_form->GetMenuButtons().at(button);
        const int x = form.left + b->left + b->width / 2;
        const int y = form.top + b->top + b->height / 2;
        m_display->InjectMouseMove(x, y);
        Pump();
        m_display->InjectButton(x, y, 1, true);
        Pump();
        m_display->InjectButton(x, y, 1, false);
        Pump();
        win32::SetScriptedAnswers(nullptr);
        return shown ? std::move(shot) : raster::OwnedSurface();
    }

    JpegSkinLoader m_loader;
    std::unique_ptr<SkinSrv> m_skins;
    SkinSrv* m_previousSkins = nullptr;
    SkinColors m_savedColors;
    bool m_colorsSaved = false;
};

} // namespace

TEST_F(TMainFormMenuBarTest, NumericPadKeysZoomWithoutModifiers)
{
    std::vector<std::string> log;
    Find("ZoomInItem")->OnClick = [&log](TObject*) { log.push_back("in"); };
    Find("ZoomOutItem")->OnClick = [&log](TObject*) { log.push_back("out"); };
    EXPECT_TRUE(PressKey(VK_ADD));
    EXPECT_TRUE(PressKey(VK_SUBTRACT));
    EXPECT_EQ(log, (std::vector<std::string>{"in", "out"}));
    // The design's Ctrl keys no longer zoom; Ctrl is seen, as the zoom-to-100 key shows.
    log.clear();
    EXPECT_FALSE(PressKey(VK_ADD, {VK_CONTROL}));
    EXPECT_FALSE(PressKey(VK_SUBTRACT, {VK_CONTROL}));
    EXPECT_TRUE(log.empty());
    Find("Zoom100MI")->OnClick = [&log](TObject*) { log.push_back("100"); };
    EXPECT_TRUE(PressKey('0', {VK_CONTROL, VK_MENU}));
    EXPECT_EQ(log, (std::vector<std::string>{"100"}));
}

TEST_F(TMainFormMenuBarTest, BarButtonsForTheVisibleTopItemsAndAScreenshot)
{
    std::vector<std::string> texts;
    for (const NcButton* button : m_form->GetMenuButtons())
        texts.push_back(static_cast<const NcTextButton*>(button)->GetText().GetData());
    // The services menu is hidden and gets no button.
    EXPECT_EQ(texts, (std::vector<std::string>{"File", "Edit", "Image", "Object", "Selection", "Effects",
                                               "View", "Window", "Tasks", "Help"}));
    EXPECT_EQ(m_form->GetMenuButtonItems(0)->GetItem(1), Find("FileOpenItem"));

    m_form->SetActive(true);
    Pump();
    raster::OwnedSurface shot = win32::ReadWindowPixels(m_form->GetHandle());
    Save(shot, "mainform-menubar");
    // The button texts stand out from the bar behind them.
    const NcButton* first = m_form->GetMenuButtons().at(0);
    uint32_t darkest = 0xFFFFFF;
    for (int x = first->left; x < first->left + first->width; ++x)
        darkest = std::min(darkest, PixelAt(shot, x, first->top + first->height / 2) & 0xFF);
    EXPECT_LT(darkest, 0x60u);
    EXPECT_GT(PixelAt(shot, first->left + first->width + 300, first->top + 2) & 0xFF, 0xA0u);

    const raster::OwnedSurface file = DropDownShot(0);
    ASSERT_GT(file.width, 0);
    Save(file, "mainform-menu-file");
}

TEST_F(TMainFormMenuBarTest, HiddenItemsLeaveNoDoubleOrEndLinesInTheDroppedMenus)
{
    // What each bar popup shows, read from its platform menu: "-" for a line, else the item's name.
    const auto shown = [](TMenuItem* items)
    {
        std::vector<std::string> names;
        HMENU menu = items->GetParentMenu()->GetHandle();
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
        {
            MENUITEMINFOA info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_DATA;
            EXPECT_TRUE(GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info));
            const auto* item = reinterpret_cast<const TMenuItem*>(info.dwItemData);
            names.push_back((info.fType & MFT_SEPARATOR) ? "-" : item->GetName().c_str());
        }
        return names;
    };
    using V = std::vector<std::string>;
    // File: the hidden items between lines and before Exit (the recent files too while the
    // list is empty); Help: two lines in a row around a hidden item and two more before About.
    EXPECT_EQ(shown(Below("FileMI")), (V{"FileNewItem",
                                         "FileOpenItem",
                                         "SearchImageMI",
                                         "-",
                                         "FileCloseItem",
                                         "FileSaveItem",
                                         "FileSaveAsItem",
                                         "JPEGWizardItem",
                                         "-",
                                         "PicMergeItem",
                                         "-",
                                         "FileCaptureItem",
                                         "-",
                                         "TWAINItem",
                                         "-",
                                         "BatchItem",
                                         "-",
                                         "PrintItem",
                                         "LayoutPrintItem",
                                         "-",
                                         "PrefsItem",
                                         "-",
                                         "FileExitItem"}));
    EXPECT_EQ(shown(Below("HelpMI")), (V{"Hilfethemen1", "-", "NorvaneInfoMI", "-", "HelpAboutItem"}));
    // Edit and Object end with hidden items after a hidden line.
    EXPECT_EQ(shown(Below("EditMI")).back(), "PasteMenu");
    EXPECT_EQ(shown(Below("LayerMI")).back(), "ObjShadowItem");
    // No popup of the bar shows a line first, last or twice in a row.
    for (size_t button = 0; button < m_form->GetMenuButtons().size(); ++button)
    {
        const V names = shown(m_form->GetMenuButtonItems(button));
        SCOPED_TRACE(button);
        if (names.empty())
            continue;
        EXPECT_NE(names.front(), "-");
        EXPECT_NE(names.back(), "-");
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end(),
                                     [](const std::string& a, const std::string& b)
                                     { return a == "-" && b == "-"; }),
                  names.end());
    }

    const raster::OwnedSurface help = DropDownShot(9);
    ASSERT_GT(help.width, 0);
    Save(help, "mainform-menu-help");
}

TEST_F(TMainFormMenuBarTest, EffectsMenuDroppedDown)
{
    testfx::FakeFactory factory({{6, {"Brightness/Contrast", 1000}},
                                 {9, {"Gamma", 1000}},
                                 {7, {"RGB", 1100}},
                                 {30, {"Invert", 0}},
                                 {31, {"Auto levels", 0}},
                                 {20, {"Oil painting", 2000}},
                                 {21, {"Pencil", 3000}},
                                 {24, {"Wave", 7000}},
                                 {25, {"Soft focus", 12000}}});
    const EffectId ids[] = {6, 9, 7, 30, 31, 20, 21, 24, 25};
    // Built where the bar holds the effects menu.
    TMenuItem* items = Below("EffectsMI");
    BuildEffectsMenu(*m_form, items, factory, ids);
    items->GetItem(0)->SetCaption("Previous effect");
    ASSERT_EQ(items->GetCount(), 12);
    EXPECT_EQ(Caption(items->GetItem(2)), "Auto levels");
    EXPECT_EQ(Caption(items->GetItem(m_form->EffectsMenuEnd - 1)), "Soften filter");
    const raster::OwnedSurface effects = DropDownShot(5);
    ASSERT_GT(effects.width, 0);
    Save(effects, "mainform-menu-effects");
}

namespace
{

// Waits on this thread for the scanning answer: true once the scan item's state is the one asked.
bool WaitForScanState(TMainForm& form, bool enabled)
{
    for (int i = 0; i < 1000; ++i)
    {
        TThread::CheckSynchronize(10);
        if (form.FindMenuItem("ScanItem")->GetEnabled() == enabled &&
            form.FindMenuItem("SelectSourceItem")->GetEnabled() == enabled)
            return true;
    }
    return false;
}

} // namespace

namespace
{

// The form made while SANE's test backend, which lists devices, is the configured one.
class TMainFormMenuSaneTest : public TMainFormMenuTest
{
  protected:
    std::string SaneBackends() const override { return "test\n"; }
};

} // namespace

TEST_F(TMainFormMenuSaneTest, ScanningAnswerArrivesFromSane)
{
    // The handlers as they work once their commands are built.
    UnbuiltCommands::AllBuiltScope built;
    if (void* library = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL))
        dlclose(library);
    else if (testenv::OraclesRequired())
        GTEST_FAIL() << "libsane1 is not installed; CI needs it (make deps)";
    else
        GTEST_SKIP() << "libsane1 is not installed";
    // SANE reads its configuration folder at the process's first question and keeps it, and the
    // constructor's question gets the process's one answer: only a process whose first question is
    // this test's form's follows the test's backends. Run among other tests, the test runs again
    // alone in a process of its own.
    const char* const kAloneVar = "BROVISTA_SANE_TEST_ALONE";
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1)
    {
        testenv::PeerProcess alone("TMainFormMenuSaneTest.ScanningAnswerArrivesFromSane", kAloneVar, "1", {},
                                   {"SANE_"});
        ASSERT_TRUE(alone.Started());
        EXPECT_EQ(alone.Expect("result", 60000), "passed")
            << "run TMainFormMenuSaneTest.ScanningAnswerArrivesFromSane alone to see which check failed";
        return;
    }
    EXPECT_TRUE(twain::HasLocalScanDevice()) << "the first question of the process went to the test backend";
    EXPECT_TRUE(WaitForScanState(*m_form, true));

    // Asked anew, each answer follows the backends configured at the time.
    m_form->EnableScanMenuItems(false);
    m_form->StartScanQuery(twain::QueryLocalScanDevice);
    EXPECT_TRUE(WaitForScanState(*m_form, true));
    // No device: the items that were enabled go off when the answer comes.
    ASSERT_TRUE(testenv::WriteFile(m_saneFolder + "dll.conf", "# none\n"));
    m_form->StartScanQuery(twain::QueryLocalScanDevice);
    EXPECT_TRUE(WaitForScanState(*m_form, false));
    // A form destroyed while a question runs waits for it and takes no answer.
    m_form->StartScanQuery(twain::QueryLocalScanDevice);
    m_form.reset();
    if (std::getenv(kAloneVar))
        testenv::PeerReport(HasFailure() ? "result failed" : "result passed");
}
