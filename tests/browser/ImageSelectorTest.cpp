// The picture selector on the headless display: the search (its limit of 1000 pictures, "."
// folders passed over, a link back up that ends, Stop after the folder being searched, a folder
// that does not exist), the folder and pattern boxes with their 16 entries newest first and their
// settings read back by an independent reader (and the other way round), moving pictures between
// the lists, the buttons and the title, the page change, the sort menu and the copied file list.
#include "FileListTestSupport.h"
#include "GIniFile.h"
#include "GcButton.h"
#include "OracleTools.h"
#include "Png.h"
#include "ProgramFolders.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TDirTree.h"
#include "TImageSelector.h"
#include "TMenuItem.h"
#include "TPageControl.h"
#include "TPopupMenu.h"
#include "TTabSheet.h"
#include "clipboard.h"
#include "dropfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

using browsertest::Quote;
using browsertest::RunOk;

namespace
{

const char* const kConvert = "convert-im6.q16";

std::string Hex(const std::string& s)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& h)
{
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<std::string> Entries(TComboBox* box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box->GetItems()->GetCount(); ++i)
        out.emplace_back(box->GetItems()->GetStrings(i).c_str());
    return out;
}

std::set<std::string> AlbumNames(TFileListView* view)
{
    std::set<std::string> out;
    for (int i = 0; i < view->GetAlbum().GetCount(); ++i)
    {
        const std::string path = view->GetAlbum().GetPath(i).GetData();
        out.insert(path.substr(path.rfind('/') + 1));
    }
    return out;
}

std::string UserIniPath()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    return ini ? std::string(ini->GetFileName().GetData()) : std::string();
}

class ImageSelectorTest : public browsertest::ViewFixture
{
  protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        REQUIRE_TOOLS(kConvert, "python3");
        m_ini = UserIniPath();
        ASSERT_FALSE(m_ini.empty());
        // The program makes its user data folder at start.
        ASSERT_TRUE(RunOk("mkdir -p " + Quote(m_ini.substr(0, m_ini.rfind('/')))));
        std::remove(m_ini.c_str());
    }

    std::unique_ptr<TImageSelector> Make(const std::string& folder = "")
    {
        auto s = std::make_unique<TImageSelector>(nullptr, folder.c_str());
        s->ShowError = [this](const GString& text) { errors.push_back(text.GetData()); };
        s->Show();
        Pump();
        return s;
    }
    // A click on a skinned button of the dialog, as the user makes it.
    void Click(GcButton& button)
    {
        HWND w = button.GetPeer()->GetHandle();
        RECT r{};
        GetClientRect(w, &r);
        POINT p{r.right / 2, r.bottom / 2};
        ClientToScreen(w, &p);
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
        Pump();
        m_clock.Advance(2000);
    }
    void ToSearchPage(TImageSelector& s)
    {
        s.PageControl->SetActivePage(s.SearchPage);
        s.PageControlChange(s.PageControl);
        Pump();
    }
    void Search(TImageSelector& s, const std::string& folder, const std::string& pattern, bool subfolders)
    {
        if (s.PageControl->GetActivePage() != s.SearchPage)
            ToSearchPage(s);
        s.FolderBox->SetText(folder.c_str());
        s.PatternBox->SetText(pattern.c_str());
        s.SubfoldersBox->SetChecked(subfolders);
        Click(*s.StartButton);
    }
    static std::string MakeJpeg(const std::string& dir, const std::string& name)
    {
        EXPECT_TRUE(RunOk(std::string(kConvert) + " -size 16x12 gradient:red-blue " + Quote(dir + name)));
        return dir + name;
    }
    std::vector<std::string> PythonRead(const std::string& key)
    {
        int status = 0;
        const std::string out =
            testenv::RunCommand("python3 " + Quote(std::string(BROWSER_TEST_DIR) + "/comma_text.py") +
                                    " read " + Quote(m_ini) + " ImgSel " + key,
                                &status);
        EXPECT_EQ(status, 0) << out;
        std::vector<std::string> entries;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line))
            entries.push_back(Unhex(line));
        return entries;
    }

    std::string m_ini;
    std::vector<std::string> errors;
};

} // namespace

TEST_F(ImageSelectorTest, ASearchOverManyPicturesStopsAtTheLimitWithTheErrorBox)
{
    const std::string dir = testenv::MakeScratchDir("many");
    const std::string first = MakeJpeg(dir, "pic0000.jpg");
    std::string copy =
        "cd " + Quote(dir) + " && for i in $(seq 1 1199); do cp pic0000.jpg pic$(printf %04d $i).jpg; done";
    ASSERT_TRUE(RunOk(copy));
    auto s = Make();
    Search(*s, dir, "jpg", false);
    EXPECT_EQ(s->DirView->GetAlbum().GetCount(), TImageSelector::kMaxFound);
    EXPECT_EQ(s->DirView->GetItems()->GetCount(), TImageSelector::kMaxFound);
    EXPECT_EQ(errors, std::vector<std::string>{"To many pictures found. Please modify your search!"});
    // The buttons are back as before the search; the title counts what is listed.
    EXPECT_TRUE(s->StartButton->IsEnabled());
    EXPECT_FALSE(s->StopButton->IsEnabled());
    EXPECT_TRUE(s->AddAllButton->IsEnabled());
    EXPECT_NE(std::string(s->GetCaption().GetData()).find("1000 images available"), std::string::npos);
}

TEST_F(ImageSelectorTest, TheSearchPassesOverDotFoldersEndsOnALinkLoopAndStopsAfterTheFolder)
{
    const std::string root = testenv::MakeScratchDir("search");
    ASSERT_EQ(mkdir((root + ".hidden").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "sub/deeper").c_str(), 0755), 0);
    MakeJpeg(root, "top.jpg");
    MakeJpeg(root, "notjpgname.png");
    MakeJpeg(root + ".hidden/", "secret.jpg");
    MakeJpeg(root + "sub/", "middle.jpg");
    MakeJpeg(root + "sub/deeper/", "low.jpg");
    ASSERT_TRUE(testenv::WriteFile(root + "sub/jpg.txt", "no picture"));
    // A link back up: followed, the search would never end.
    ASSERT_EQ(symlink("..", (root + "sub/deeper/up").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "sub/loop").c_str()), 0);
    auto s = Make();
    ToSearchPage(*s);
    EXPECT_TRUE(s->DirView->GetUseAlbum());

    Search(*s, root, "jpg", true);
    // "jpg" anywhere in the name, pictures only; the dot folder is passed over.
    EXPECT_EQ(AlbumNames(s->DirView),
              (std::set<std::string>{"top.jpg", "notjpgname.png", "middle.jpg", "low.jpg"}));
    // Each once: no folder is searched again through a link.
    EXPECT_EQ(s->DirView->GetAlbum().GetCount(), 4);
    EXPECT_TRUE(errors.empty());
    // Without subfolders only the folder itself; an empty pattern finds every picture.
    Search(*s, root, "jpg", false);
    EXPECT_EQ(AlbumNames(s->DirView), (std::set<std::string>{"top.jpg", "notjpgname.png"}));
    Search(*s, root + "sub", "", false);
    EXPECT_EQ(AlbumNames(s->DirView), (std::set<std::string>{"middle.jpg"}));

    // Stop pressed while the first folder is searched: its entries are all listed, no subfolder.
    s->FolderBox->SetText(root.c_str());
    s->PatternBox->SetText("jpg");
    s->SubfoldersBox->SetChecked(true);
    s->StopButton->SetEnabled(true);
    HWND stop = s->StopButton->GetPeer()->GetHandle();
    PostMessageA(stop, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(stop, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    s->StartClick(s->StartButton.get());
    EXPECT_EQ(AlbumNames(s->DirView), (std::set<std::string>{"top.jpg", "notjpgname.png"}));
    Pump(); // the click is still there for the button

    // A folder that does not exist: the error box, nothing searched.
    Search(*s, root + "missing", "jpg", true);
    EXPECT_EQ(errors, std::vector<std::string>{"Folder does not exist"});
    EXPECT_EQ(s->DirView->GetItems()->GetCount(), 0);

    // To the folder page and back: the search results are gone.
    Search(*s, root, "jpg", false);
    EXPECT_EQ(s->DirView->GetItems()->GetCount(), 2);
    s->PageControl->SetActivePage(s->FolderPage);
    s->PageControlChange(s->PageControl);
    s->PageControl->SetActivePage(s->SearchPage);
    s->PageControlChange(s->PageControl);
    EXPECT_EQ(s->DirView->GetItems()->GetCount(), 0);
    EXPECT_EQ(s->DirView->GetAlbum().GetCount(), 0);
}

TEST_F(ImageSelectorTest, TheBoxesKeepSixteenEntriesNewestFirstAndTheSettingsReadBack)
{
    const std::string base = testenv::MakeScratchDir("boxes");
    std::vector<std::string> folders;
    for (int i = 0; i < 18; ++i)
    {
        folders.push_back(base + "f" + std::to_string(i));
        ASSERT_EQ(mkdir(folders.back().c_str(), 0755), 0);
    }
    {
        auto s = Make();
        for (int i = 0; i < 18; ++i)
            Search(*s, folders[size_t(i)], "p" + std::to_string(i % 3), false);
        std::vector<std::string> expected;
        for (int i = 17; i >= 2; --i)
            expected.push_back(folders[size_t(i)]);
        EXPECT_EQ(Entries(s->FolderBox), expected);
        // An entry already there keeps its place; patterns are compared without regard to case.
        Search(*s, folders[9], "P1", false);
        EXPECT_EQ(Entries(s->FolderBox), expected);
        EXPECT_EQ(Entries(s->PatternBox), (std::vector<std::string>{"p2", "p1", "p0"}));
        // Entries a comma text has to quote.
        s->FolderBox->GetItems()->Clear();
        for (const char* f :
             {"/home/u/My Pictures", "/tmp/a,b", "/srv/say \"cheese\"", "/plain", "/media/\xc3\xbc"})
            s->FolderBox->GetItems()->Add(f);
        s->SubfoldersBox->SetChecked(true);
    } // written as the dialog goes
    EXPECT_EQ(PythonRead("Folderlist"),
              (std::vector<std::string>{"/home/u/My Pictures", "/tmp/a,b", "/srv/say \"cheese\"", "/plain",
                                        "/media/\xc3\xbc"}));
    EXPECT_EQ(PythonRead("Filterlist"), (std::vector<std::string>{"p2", "p1", "p0"}));
    {
        GIniFile ini(GFileName(m_ini.c_str()));
        EXPECT_TRUE(ini.ReadBool("ImgSel", "Subfolders", false));
    }
    // The other way round: what the independent writer puts there comes into the box.
    const std::vector<std::string> theirs{"/a b/c", "", "x\"y", "/d,e", "  lead", "/f"};
    std::string args;
    for (const std::string& e : theirs)
        args += " " + (e.empty() ? std::string("''") : Hex(e));
    ASSERT_TRUE(RunOk("python3 " + Quote(std::string(BROWSER_TEST_DIR) + "/comma_text.py") + " write " +
                      Quote(m_ini) + " ImgSel Folderlist" + args));
    auto s = Make();
    EXPECT_EQ(Entries(s->FolderBox), theirs);
    EXPECT_TRUE(Entries(s->PatternBox).empty());
    EXPECT_FALSE(s->SubfoldersBox->GetChecked());
}

TEST_F(ImageSelectorTest, PicturesMoveBetweenTheListsWithTheButtonsEnabledAsTheyMayBeUsed)
{
    const std::string dir = testenv::MakeScratchDir("pick");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        MakeJpeg(dir, name);
    ASSERT_TRUE(testenv::WriteFile(dir + "text.txt", "x"));
    auto s = Make(dir);
    // Showing selects the folder: the tree lists it, pictures only.
    EXPECT_EQ(std::string(s->GetFolder().c_str()), dir);
    s->DirTreeChange(s->DirTree, dir.c_str());
    ASSERT_EQ(s->DirView->GetItems()->GetCount(), 3);
    EXPECT_TRUE(s->AddAllButton->IsEnabled());
    EXPECT_FALSE(s->RemoveAllButton->IsEnabled());
    // The first item is selected by the listing: Add takes it and clears the selection.
    s->DirViewChange();
    EXPECT_TRUE(s->AddButton->IsEnabled());
    EXPECT_NE(std::string(s->GetCaption().GetData()).find(" -- " + dir), std::string::npos);
    Click(*s->AddButton);
    EXPECT_EQ(s->ImageView->GetItems()->GetCount(), 1);
    EXPECT_EQ(s->DirView->GetSelCount(), 0);
    EXPECT_FALSE(s->AddButton->IsEnabled());
    EXPECT_TRUE(s->RemoveAllButton->IsEnabled());
    EXPECT_NE(std::string(s->GetCaption().GetData()).find("3 images available"), std::string::npos);
    // Add all: the one already there is listed once.
    Click(*s->AddAllButton);
    EXPECT_EQ(s->ImageView->GetItems()->GetCount(), 3);
    EXPECT_EQ(AlbumNames(s->ImageView), (std::set<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    // Remove the selected one; Delete in the list does the same.
    s->ImageView->SetSelected(s->ImageView->GetItems()->GetItem(0));
    s->ImageViewChange();
    EXPECT_TRUE(s->RemoveButton->IsEnabled());
    Click(*s->RemoveButton);
    EXPECT_EQ(s->ImageView->GetItems()->GetCount(), 2);
    EXPECT_EQ(s->ImageView->GetAlbum().GetCount(), 2);
    s->ImageView->SetSelected(s->ImageView->GetItems()->GetItem(0));
    s->ImageView->SetFocus();
    Key(VK_DELETE);
    EXPECT_EQ(s->ImageView->GetItems()->GetCount(), 1);
    Click(*s->RemoveAllButton);
    EXPECT_EQ(s->ImageView->GetItems()->GetCount(), 0);
    EXPECT_EQ(s->ImageView->GetAlbum().GetCount(), 0);
    EXPECT_FALSE(s->RemoveAllButton->IsEnabled());
    // A double click in the source list adds the item under the mouse.
    TListItem* item = s->DirView->GetItems()->GetItem(1);
    const TRect r = item->DisplayRect(drIcon);
    HWND dv = s->DirView->GetHandle();
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(dv, &p);
    for (int i = 0; i < 2; ++i)
    {
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
        Pump();
    }
    EXPECT_EQ(s->ImageView->GetItems()->GetCount(), 1);
    // A drop from the source list is taken; one from another list is not.
    bool accept = false;
    s->ImageView->OnDragOver(s->ImageView, s->DirView, 0, 0, dsDragMove, accept);
    EXPECT_TRUE(accept);
    s->ImageView->OnDragOver(s->ImageView, s->ImageView, 0, 0, dsDragMove, accept);
    EXPECT_FALSE(accept);
    // OK ends the dialog with OK.
    Click(*s->OkButton);
    EXPECT_EQ(s->GetModalResult(), mrOk);
}

TEST_F(ImageSelectorTest, TheMenuSortsTheSourceListAndCopiesItsFiles)
{
    const std::string dir = testenv::MakeScratchDir("menu");
    MakeJpeg(dir, "b.jpg");
    MakeJpeg(dir, "a.jpg");
    auto s = Make(dir);
    s->DirTreeChange(s->DirTree, dir.c_str());
    ASSERT_EQ(s->DirView->GetItems()->GetCount(), 2);
    EXPECT_TRUE(s->SortItems[0]->GetChecked());
    EXPECT_TRUE(s->DescendingItem->GetChecked());
    s->AscendingItem->Click();
    s->SortItems[scrName]->Click();
    EXPECT_EQ(s->DirView->GetSortCat(), scrName);
    EXPECT_FALSE(s->DirView->GetSortForward());
    EXPECT_TRUE(s->SortItems[scrName]->GetChecked());
    EXPECT_FALSE(s->SortItems[0]->GetChecked());
    EXPECT_TRUE(s->AscendingItem->GetChecked());
    EXPECT_EQ(browsertest::ViewFixture::Shown(s->DirView), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    // A sort by the view (a property) checks the menu's items too.
    s->DirView->SetSortCat(scrFileSize);
    EXPECT_TRUE(s->SortItems[scrFileSize]->GetChecked());
    // Copy: only with a selection; the clipboard holds the file list.
    s->DirView->SetSelected(nullptr);
    s->DirViewMenu->OnPopup(s->DirViewMenu);
    EXPECT_FALSE(s->CopyItem->GetVisible());
    for (int i = 0; i < 2; ++i)
        s->DirView->GetItems()->GetItem(i)->SetSelected(true);
    s->DirViewMenu->OnPopup(s->DirViewMenu);
    EXPECT_TRUE(s->CopyItem->GetVisible());
    s->CopyItem->Click();
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_NE(drop, nullptr);
    std::set<std::string> files;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i)
    {
        char name[512] = {};
        DragQueryFileA(drop, i, name, sizeof name);
        files.insert(name);
    }
    HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(CF_HDROP));
    const SIZE_T size = GlobalSize(block);
    CloseClipboard();
    EXPECT_EQ(files, (std::set<std::string>{dir + "a.jpg", dir + "b.jpg"}));
    // The header, both names with their zeros, and the closing zero: nothing more.
    EXPECT_EQ(size, sizeof(DROPFILES) + (dir.size() + 6) * 2 + 1);
}

TEST_F(ImageSelectorTest, TheDialogAsItIsDrawn)
{
    const std::string dir = testenv::MakeScratchDir("look");
    for (const char* name : {"one.jpg", "two.jpg", "three.jpg"})
        MakeJpeg(dir, name);
    auto s = Make(dir);
    s->DirTreeChange(s->DirTree, dir.c_str());
    Click(*s->AddAllButton);
    for (int i = 0; i < 20; ++i)
        Tick(10);
    UpdateWindow(s->GetHandle());
    Pump();
    const raster::OwnedSurface shot = win32::ReadWindowPixels(s->GetHandle());
    if (const char* shots = std::getenv("BROVISTA_SHOTS"))
        display::SavePng(shot, std::string(shots) + "/image-selector.png", display::PngAlpha::Opaque);
    RECT client{};
    ::GetClientRect(s->GetHandle(), &client);
    EXPECT_EQ(client.right, 772);
    EXPECT_EQ(client.bottom, 510);
    // Both lists show thumbnails: the selection list's cells on the workspace colour.
    EXPECT_EQ(s->ImageView->GetItems()->GetCount(), 3);
    EXPECT_TRUE(s->ImageView->GetThumbnailView());
    const FileDescBase* d = TFileListView::DescOf(s->ImageView->GetItems()->GetItem(0));
    ASSERT_NE(d->GetThumbnailPixels(), nullptr);
    EXPECT_LE(d->GetThumbnailWidth(), 58);
}
