// The picture browser on the headless display: its settings, copying, moving, deleting and
// renaming files with their descriptions in step, the sequence renaming, the JPEG turns against
// jpegtran, the clipboard's file list, and the albums.
#include "Album.h"
#include "DescriptION.h"
#include "FileListTestSupport.h"
#include "GIniFile.h"
#include "GcButton.h"
#include "OracleTools.h"
#include "ProgramFolders.h"
#include "TAlbumTree.h"
#include "TBatchrenaming.h"
#include "TDirTree.h"
#include "TEdit.h"
#include "TImageBrowser.h"
#include "TIntEdit.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TMenuItem.h"
#include "TPageControl.h"
#include "TStatusBar.h"
#include "TStatusPanel.h"
#include "TStatusPanels.h"
#include "TTabSheet.h"
#include "TTreeNode.h"
#include "clipboard.h"
#include "msgbox.h"
#include "scripted.h"
#include "shell/fileoperationui.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

using browsertest::Quote;
using browsertest::RunOk;

namespace
{

// The ImageMagick command that makes the test pictures; SetUp passes it to REQUIRE_TOOLS before a
// test uses it.
const char* const kConvert = "convert-im6.q16";

// Asks the program's own OpenUserIni for the file name, so the tests write to and read from the
// very settings file the browser uses. The result is empty when no settings file can be opened,
// and SetUp fails on that.
std::string UserIniPath()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    return ini ? std::string(ini->GetFileName().GetData()) : std::string();
}

bool Exists(const std::string& path)
{
    // lstat does not follow a symbolic link, so a link whose target is gone still counts as
    // existing.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Lists a folder through ls -A, which includes hidden names but not "." and "..". The output is
// cut at newlines: for "a\nb\n" the cuts are at 1 and 3, and the loop ends with the position at 4,
// the size of the text.
std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> out;
    const std::string list = testenv::RunCommand("ls -A " + Quote(dir));
    size_t at = 0;
    while (at < list.size())
    {
        // Without a final newline find gives npos; the length passed to substr is then larger than
        // the rest, which takes everything up to the end, and the next position is set to the size
        // so that the loop stops.
        const size_t end = list.find('\n', at);
        out.insert(list.substr(at, end - at));
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return out;
}

void SetTime(const std::string& path, time_t seconds)
{
    // The first entry is the access time, the second the modification time; both get the same
    // whole second.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Holds one browser per test. A test first writes its settings and pictures, then calls Open and
// Browse, and then calls the browser's handlers directly. Questions, folder choosers and dialogs
// are answered by functions the test installs, so nothing waits for a person.
class ImageBrowserTest : public browsertest::ViewFixture
{
  protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        REQUIRE_TOOLS(kConvert);
        m_ini = UserIniPath();
        ASSERT_FALSE(m_ini.empty());
        m_dataFolder = GetUserDataFolder().GetData();
        ASSERT_TRUE(RunOk("mkdir -p " + Quote(m_dataFolder + "albums")));
        // Removed only after UserIniPath has opened it, so a test that writes no settings of its
        // own starts without those of the test before.
        std::remove(m_ini.c_str());
        win32::InstallFileOperationUi();
    }
    void TearDown() override
    {
        // The browser writes its settings when it is destroyed, so it has to go before the base
        // fixture takes its surroundings down. The handlers after it are global and would
        // otherwise answer the questions of the next test.
        browser.reset();
        win32::SetScriptedAnswers({});
        win32::SetMessageBoxHandler({});
        win32::SetFileOperationUi(nullptr);
        ViewFixture::TearDown();
    }

    // Makes pictures of 8 by 6 red pixels; the extension of each name picks the format. The folder
    // is joined to the name as it is, so it must end in a slash. It is created when missing, with
    // its parents.
    void MakePictures(const std::string& dir, const std::vector<std::string>& names)
    {
        ASSERT_TRUE(RunOk("mkdir -p " + Quote(dir)));
        for (const std::string& n : names)
            ASSERT_TRUE(RunOk(std::string(kConvert) + " -size 8x6 xc:red " + Quote(dir + n)));
    }
    // The constructor reads the settings file, so a test that wants certain settings has to write
    // them before this call.
    void Open()
    {
        browser = std::make_unique<TImageBrowser>(nullptr);
        browser->Show();
        Pump();
    }
    // Selects the folder in the tree and then calls the change handler itself with the path the
    // tree reports, so the list and the caption follow what the tree really selected and not the
    // text passed in.
    void Browse(const std::string& dir)
    {
        browser->SetFolder(dir.c_str());
        browser->DirTreeDirChange(browser->DirTree, browser->DirTree->GetSelectedPath());
        Pump();
    }
    // Finds a list entry by its exact file name, or gives null when it is not listed. Entries
    // without a description object are passed over.
    TListItem* Item(const std::string& name)
    {
        TListItems* items = browser->FileViewer->GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
            if (const FileDescBase* d = TFileListView::DescOf(items->GetItem(i));
                d && d->GetName() == name.c_str())
                return items->GetItem(i);
        return nullptr;
    }
    // Makes the selection exactly the names given: everything is deselected first, so an empty
    // list clears it. A name that is not in the list is a failure and ends the function there. The
    // status bar and buttons are checked only after the test has called FileViewerChange.
    void Select(const std::vector<std::string>& names)
    {
        TListItems* items = browser->FileViewer->GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
            items->GetItem(i)->SetSelected(false);
        for (const std::string& n : names)
        {
            TListItem* item = Item(n);
            ASSERT_NE(item, nullptr) << n;
            item->SetSelected(true);
        }
    }
    void SelectAll()
    {
        TListItems* items = browser->FileViewer->GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
            items->GetItem(i)->SetSelected(true);
    }
    // Answers every overwrite question with the answers given, in order.
    void AnswerQuestions(std::vector<INT_PTR> answers)
    {
        // The queue is shared by pointer because the handler is stored as a copyable function
        // object: every copy then uses up the same answers. It also lets the lambda, whose
        // captures are constant, remove entries.
        auto queue = std::make_shared<std::vector<INT_PTR>>(std::move(answers));
        win32::SetScriptedAnswers(
            [queue](HWND, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                // Anything but a dialog, and any question after the last answer, gets Cancel, so
                // an unexpected question ends the operation instead of repeating an earlier
                // answer.
                if (kind != win32::ModalKind::Dialog || queue->empty())
                    return IDCANCEL;
                const INT_PTR a = queue->front();
                queue->erase(queue->begin());
                return a;
            });
    }

    std::unique_ptr<TImageBrowser> browser;
    std::string m_ini;
    // Used with "albums/" joined directly to it, so it has to end in a slash.
    std::string m_dataFolder;
};

} // namespace

// Pins the values the browser falls back to when the settings file is there but holds no keys.
TEST_F(ImageBrowserTest, AnEmptySettingsFileGivesTheDefaults)
{
    testenv::WriteFile(m_ini, "");
    Open();
    EXPECT_TRUE(browser->FileViewer->GetThumbnailView());
    EXPECT_EQ(browser->GetViewStyleCode(), 4);
    EXPECT_EQ(browser->FileViewer->GetSortCat(), scrNone);
    EXPECT_TRUE(browser->FileViewer->GetSortForward());
    EXPECT_TRUE(browser->SortDesItem->GetChecked());
    EXPECT_TRUE(browser->SortItems[0]->GetChecked());
    // 7 is the three low bits, matching the three checked filter items below; the fourth item
    // stays off. A filter of 15 sets all four.
    EXPECT_EQ(browser->FileViewer->GetTypeFilter(), 7);
    EXPECT_TRUE(browser->FilterPicsItem->GetChecked());
    EXPECT_TRUE(browser->FilterDirsItem->GetChecked());
    EXPECT_TRUE(browser->FilterHiddenItem->GetChecked());
    EXPECT_FALSE(browser->FilterOtherItem->GetChecked());
    for (int kind = TFileListView::ckSize; kind < TFileListView::kColumnKinds; ++kind)
        EXPECT_TRUE(browser->FileViewer->GetColumnVisible(TFileListView::ColumnKind(kind)));
    EXPECT_FALSE(browser->IsMaximized());
    EXPECT_EQ(browser->GetLeft(), 183);
    EXPECT_EQ(browser->GetTop(), 228);
    EXPECT_EQ(browser->GetWidth(), 755);
    EXPECT_EQ(browser->GetHeight(), 541);
    EXPECT_EQ(std::string(browser->GetCaption().GetData()), "Browser");
}

// Checks both directions of the settings: out-of-range and partial values on reading, and on
// writing that the maximised size does not replace the remembered floating position and size.
TEST_F(ImageBrowserTest, QuittingMaximisedKeepsTheFloatKeys)
{
    testenv::WriteFile(m_ini,
                       "[ImageBrowser]\nFloatXPos=50\nFloatYPos=60\nFloatDX=700\nFloatDY=500\nSortBy=42\n"
                       "ViewStyle=0\nColumns=5\nFilter=15\n");
    Open();
    EXPECT_EQ(browser->GetLeft(), 50);
    EXPECT_EQ(browser->GetWidth(), 700);
    EXPECT_EQ(int(browser->FileViewer->GetSortCat()), 10) << "clamped";
    EXPECT_EQ(browser->GetViewStyleCode(), 0);
    // Columns is a bit mask. 5 is binary 101, so the first and third kinds, size and date, are
    // shown and the second, type, is hidden.
    EXPECT_TRUE(browser->FileViewer->GetColumnVisible(TFileListView::ckSize));
    EXPECT_FALSE(browser->FileViewer->GetColumnVisible(TFileListView::ckType));
    EXPECT_TRUE(browser->FileViewer->GetColumnVisible(TFileListView::ckDate));
    browser->Maximize();
    Pump();
    // Destroying the browser writes the settings, so this has to come before the file is read
    // back.
    browser.reset();
    GIniFile ini(GFileName(m_ini.c_str()));
    // The fallback of -1 differs from every expected value, so a key that was not written fails
    // the check.
    EXPECT_EQ(ini.ReadInt("ImageBrowser", "FloatXPos", -1), 50);
    EXPECT_EQ(ini.ReadInt("ImageBrowser", "FloatYPos", -1), 60);
    EXPECT_EQ(ini.ReadInt("ImageBrowser", "FloatDX", -1), 700);
    EXPECT_EQ(ini.ReadInt("ImageBrowser", "FloatDY", -1), 500);
    EXPECT_EQ(ini.ReadInt("ImageBrowser", "InitMax", -1), 1);
    // The 42 from the file was limited to 10 on reading, and it is the limited value that is
    // saved.
    EXPECT_EQ(ini.ReadInt("ImageBrowser", "SortBy", -1), 10);
    EXPECT_EQ(ini.ReadInt("ImageBrowser", "ViewStyle", -1), 0);
    EXPECT_EQ(ini.ReadInt("ImageBrowser", "Columns", -1), 5);
}

TEST_F(ImageBrowserTest, TheCaptionAndTheStatusBarFollowTheFolder)
{
    const std::string dir = testenv::MakeScratchDir("ib-caption");
    MakePictures(dir, {"a.jpg", "b.png"});
    Open();
    Browse(dir);
    std::string folder = dir;
    // The scratch folder's path ends in a slash, which the caption does not show.
    folder.pop_back();
    EXPECT_EQ(std::string(browser->GetCaption().GetData()), "Browser -- Folder: " + folder);
    ASSERT_EQ(browser->FileViewer->GetItems()->GetCount(), 2);
    Select({});
    // Called directly so that the status bar is brought up to date with the selection just made,
    // before its text is read.
    browser->FileViewerChange();
    EXPECT_EQ(std::string(browser->StatusBar->GetPanels()->GetItem(0)->GetText().c_str()), "2 object(s)");
    Select({"a.jpg"});
    browser->FileViewer->SetItemFocused(Item("a.jpg"));
    browser->FileViewerChange();
    EXPECT_EQ(std::string(browser->StatusBar->GetPanels()->GetItem(0)->GetText().c_str()),
              "1 object(s) selected");
    // Only the size and the "x" after it are looked for; whatever follows in the panel is not
    // checked here.
    EXPECT_NE(std::string(browser->StatusBar->GetPanels()->GetItem(3)->GetText().c_str()).find("8x6x"),
              std::string::npos);
    // With nothing selected the copy and delete buttons wait; the slideshow is not part of the
    // program yet.
    Select({});
    browser->FileViewerChange();
    EXPECT_FALSE(browser->Buttons[TImageBrowser::btCopy]->IsEnabled());
    EXPECT_FALSE(browser->Buttons[TImageBrowser::btDelete]->IsEnabled());
    EXPECT_FALSE(browser->Buttons[TImageBrowser::btOpen]->IsEnabled());
}

// Ten files are renamed from a template with a counter, then single renames are tried: one onto a
// name in use, one onto a free name.
TEST_F(ImageBrowserTest, ASequenceRenameNumbersTheFilesAndRefusesNoneOverwritten)
{
    const std::string dir = testenv::MakeScratchDir("ib-seq");
    std::vector<std::string> names;
    // Even numbers become .jpg and odd ones .png, five of each, which is what the count of kept
    // extensions relies on.
    for (int i = 0; i < 10; ++i)
        names.push_back("p" + std::to_string(i) + (i % 2 ? ".png" : ".jpg"));
    MakePictures(dir, names);
    Open();
    Browse(dir);
    ASSERT_EQ(browser->FileViewer->GetItems()->GetCount(), 10);
    SelectAll();
    // Takes the place of showing the dialog: it fills in the fields and returns as if OK had been
    // pressed. The cast to a reference throws if the browser passes another form.
    browser->RunDialog = [](TCustomForm& form)
    {
        auto& dialog = dynamic_cast<TBatchrenaming&>(form);
        EXPECT_EQ(dialog.Files.size(), 10u);
        dialog.TemplateEdit->SetText("Img_##");
        dialog.StartEdit->SetPosition(9);
        return int(mrOk);
    };
    browser->BatchrenameItemClick();
    std::set<std::string> expected;
    // Start 9 with ten files ends at 18, and the two "#" give two digits: Img_09, Img_10, up to
    // Img_18. The loop adds the zero by hand for 9 only.
    for (int n = 9; n <= 18; ++n)
        expected.insert("Img_" + std::string(n < 10 ? "0" : "") + std::to_string(n));
    std::set<std::string> got;
    int jpegs = 0;
    for (const std::string& n : Names(dir))
    {
        // The name is compared without its extension, because the extension depends on which file
        // got which number.
        got.insert(n.substr(0, n.rfind('.')));
        jpegs += n.size() > 4 && n.substr(n.size() - 4) == ".jpg";
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(jpegs, 5) << "each keeps its extension";

    // A rename onto an existing name is refused; both files stay as they were.
    testenv::WriteFile(dir + "keep.txt", "KEEP");
    browser->UpdateItemClick();
    Pump();
    browser->FileViewer->SetTypeFilter(15);
    Pump();
    TListItem* item = Item("Img_09.jpg");
    ASSERT_NE(item, nullptr);
    // Img_10.png is taken by the sequence rename, which makes it the target for the refused
    // rename. Its bytes are kept to show it was not replaced.
    const std::string before = testenv::ReadFile(dir + "Img_10.png");
    browser->RenameItem(item, "Img_10.png");
    EXPECT_EQ(testenv::ReadFile(dir + "Img_10.png"), before);
    EXPECT_TRUE(Exists(dir + "Img_09.jpg"));
    EXPECT_EQ(std::string(TFileListView::DescOf(item)->GetName().GetData()), "Img_09.jpg");
    // A plain rename moves the description along.
    DescriptION::GetInstance()->SetDescription((dir + "Img_09.jpg").c_str(), "the first");
    browser->RenameItem(item, "First.jpg");
    EXPECT_TRUE(Exists(dir + "First.jpg"));
    EXPECT_EQ(std::string(DescriptION::GetInstance()->GetDescription((dir + "First.jpg").c_str()).GetData()),
              "the first");
    EXPECT_TRUE(DescriptION::GetInstance()->GetDescription((dir + "Img_09.jpg").c_str()).IsEmpty());
    // The same list item is used throughout, so this also shows that the rename updated the
    // entry's path in place.
    EXPECT_EQ(std::string(TFileListView::DescOf(item)->GetPath().GetData()), dir + "First.jpg");
}

// Of three files copied, one already exists at the destination and the answer is to keep it. Its
// description must then be kept too, while the other two arrive with theirs.
TEST_F(ImageBrowserTest, CopiedDescriptionsFollowOnlyWhereTheFileWasWritten)
{
    const std::string src = testenv::MakeScratchDir("ib-copy-src");
    const std::string dst = testenv::MakeScratchDir("ib-copy-dst");
    MakePictures(src, {"a.jpg", "b.jpg", "c.jpg"});
    MakePictures(dst, {"b.jpg"});
    // A fixed time long past sets the existing file apart from the newly made source of the same
    // name.
    SetTime(dst + "b.jpg", 1000000000);
    Open();
    DescriptION* store = DescriptION::GetInstance();
    ASSERT_NE(store, nullptr);
    store->SetDescription((src + "a.jpg").c_str(), "Alpha");
    store->SetDescription((src + "b.jpg").c_str(), "Beta");
    store->SetDescription((src + "c.jpg").c_str(), "Gamma");
    store->SetDescription((dst + "b.jpg").c_str(), "the old b");
    const std::string oldB = testenv::ReadFile(dst + "b.jpg");
    Browse(src);
    Select({"a.jpg", "b.jpg", "c.jpg"});
    // Stands in for the folder chooser: the folder goes out through the second parameter, and true
    // means it was accepted.
    browser->ChooseFolder = [&](const GString&, GString& folder)
    {
        folder = dst.c_str();
        return true;
    };
    AnswerQuestions({IDNO}); // keep the destination's b.jpg
    browser->CopyToItemClick();
    // One refused overwrite is enough to set this flag, although a.jpg and c.jpg were copied. It
    // therefore cannot tell which descriptions to carry over.
    EXPECT_TRUE(browser->FileOp.fAnyOperationsAborted);
    EXPECT_EQ(testenv::ReadFile(dst + "b.jpg"), oldB);
    EXPECT_EQ(std::string(store->GetDescription((dst + "a.jpg").c_str()).GetData()), "Alpha");
    EXPECT_EQ(std::string(store->GetDescription((dst + "c.jpg").c_str()).GetData()), "Gamma");
    EXPECT_EQ(std::string(store->GetDescription((dst + "b.jpg").c_str()).GetData()), "the old b");
    // The sources keep theirs.
    EXPECT_EQ(std::string(store->GetDescription((src + "a.jpg").c_str()).GetData()), "Alpha");
}

// Runs the same command twice, first with a cancelled chooser and then with an accepted one, so
// the selection has to survive the cancel.
TEST_F(ImageBrowserTest, MoveToTakesTheSelectedFilesIntoTheChosenFolderAndSelectsIt)
{
    const std::string src = testenv::MakeScratchDir("ib-move-src");
    const std::string dst = testenv::MakeScratchDir("ib-move-dst");
    MakePictures(src, {"a.jpg", "b.jpg", "c.jpg"});
    Open();
    Browse(src);
    Select({"a.jpg", "c.jpg"});
    // A folder chooser left with Cancel moves nothing.
    browser->ChooseFolder = [](const GString&, GString&) { return false; };
    browser->MoveToItemClick();
    EXPECT_TRUE(std::filesystem::exists(src + "a.jpg"));
    browser->ChooseFolder = [&](const GString&, GString& folder)
    {
        folder = dst.c_str();
        return true;
    };
    browser->MoveToItemClick();
    EXPECT_FALSE(std::filesystem::exists(src + "a.jpg"));
    EXPECT_FALSE(std::filesystem::exists(src + "c.jpg"));
    EXPECT_TRUE(std::filesystem::exists(src + "b.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dst + "a.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dst + "c.jpg"));
    std::string selected = browser->DirTree->GetSelectedPath().c_str();
    // The tree may report the folder with or without a final slash; the scratch path has one, so
    // it is added before comparing.
    if (!selected.empty() && selected.back() != '/')
        selected += '/';
    EXPECT_EQ(selected, dst) << "the folder tree selects the target";
}

// Needs two file systems: the scratch folder on one and a folder in shared memory on the other.
// Where both are on the same device, or the second cannot be made, the test is skipped.
TEST_F(ImageBrowserTest, ADropMovesWithinAFileSystemAndCopiesBetweenTwo)
{
    const std::string disk = testenv::MakeScratchDir("ib-drop");
    char shmTemplate[] = "/dev/shm/bv-ib-XXXXXX";
    // mkdtemp replaces the X characters in the array itself and returns that array, so it must be
    // writable and outlive the pointer; on failure the result is null.
    const char* shm = mkdtemp(shmTemplate);
    struct stat a, b;
    if (!shm || stat(disk.c_str(), &a) != 0 || stat(shm, &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system (tmpfs at /dev/shm)";
    ASSERT_NE(a.st_dev, b.st_dev);
    const std::string other = std::string(shm) + "/";
    MakePictures(disk + "src/", {"one.jpg", "two.jpg"});
    ASSERT_TRUE(RunOk("mkdir -p " + Quote(disk + "same")));
    Open();
    DescriptION::GetInstance()->SetDescription((disk + "src/one.jpg").c_str(), "One");
    Browse(disk + "src/");
    EXPECT_FALSE(TImageBrowser::OnSameFileSystem(other.c_str(), (disk + "src/one.jpg").c_str()));
    EXPECT_TRUE(TImageBrowser::OnSameFileSystem((disk + "same/").c_str(), (disk + "src/one.jpg").c_str()));

    Select({"one.jpg"});
    EXPECT_EQ(browser->DropSelectedFiles(other.c_str()), 0);
    // The operation record stays in the browser after the drop, so the test can see which of copy
    // or move was chosen and not just its effect.
    EXPECT_EQ(browser->FileOp.wFunc, UINT(FO_COPY));
    EXPECT_TRUE(Exists(other + "one.jpg"));
    EXPECT_TRUE(Exists(disk + "src/one.jpg"));
    EXPECT_EQ(std::string(DescriptION::GetInstance()->GetDescription((other + "one.jpg").c_str()).GetData()),
              "One");

    // one.jpg is still in the source folder because the first drop copied it, so it can be dropped
    // a second time, now within one file system.
    Select({"one.jpg", "two.jpg"});
    EXPECT_EQ(browser->DropSelectedFiles((disk + "same/").c_str()), 0);
    EXPECT_EQ(browser->FileOp.wFunc, UINT(FO_MOVE));
    EXPECT_TRUE(Exists(disk + "same/one.jpg"));
    EXPECT_FALSE(Exists(disk + "src/one.jpg"));
    EXPECT_EQ(
        std::string(DescriptION::GetInstance()->GetDescription((disk + "same/one.jpg").c_str()).GetData()),
        "One");
    EXPECT_TRUE(DescriptION::GetInstance()->GetDescription((disk + "src/one.jpg").c_str()).IsEmpty());
    // This folder lies outside the scratch folders, so the test removes it itself.
    testenv::RunCommand("rm -rf " + Quote(other));
}

// The same Delete command has two meanings: in a folder it asks and moves the files to the Trash,
// in an album it only takes entries out of the list.
TEST_F(ImageBrowserTest, DeleteGoesToTheTrashAndInAnAlbumRemovesEntriesOnly)
{
    REQUIRE_TOOLS("gio", "dbus-run-session");
    const std::string dir = testenv::MakeScratchDir("ib-delete");
    MakePictures(dir, {"x.jpg", "y.jpg", "z.jpg"});
    Open();
    DescriptION::GetInstance()->SetDescription((dir + "x.jpg").c_str(), "Ex");
    Browse(dir);
    Select({"x.jpg", "y.jpg"});
    std::string asked;
    win32::SetMessageBoxHandler(
        [&](HWND, const char* text, const char*, UINT)
        {
            // Keeps the text of the question, which serves twice: it must mention the Trash here,
            // and it must stay empty in the album part below.
            asked = text;
            return IDYES;
        });
    browser->DeleteItemClick();
    EXPECT_NE(asked.find("Trash"), std::string::npos);
    EXPECT_FALSE(Exists(dir + "x.jpg"));
    EXPECT_FALSE(Exists(dir + "y.jpg"));
    EXPECT_EQ(browser->FileViewer->GetItems()->GetCount(), 1);
    EXPECT_TRUE(DescriptION::GetInstance()->GetDescription((dir + "x.jpg").c_str()).IsEmpty());
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    // The desktop's Trash keeps the files under Trash/files in the user's data folder.
    EXPECT_TRUE(Exists(std::string(data) + "/Trash/files/x.jpg"));
    // What the desktop's own tool sees in the Trash.
    const std::string listed = testenv::RunCommand("dbus-run-session -- gio trash --list 2>/dev/null");
    EXPECT_NE(listed.find(dir + "x.jpg"), std::string::npos) << listed;
    EXPECT_NE(listed.find(dir + "y.jpg"), std::string::npos) << listed;

    // An album: Delete takes the entries out and asks nothing; the file stays.
    const std::string albumPath = m_dataFolder + "albums/Trip.plb";
    // An album file holds one quoted path per line, each line ended by a carriage return and a
    // line feed.
    testenv::WriteFile(albumPath, "\"" + dir + "z.jpg\"\r\n");
    browser->TreePage->SetActivePage(browser->TabSheet2);
    // The page change handler is called by hand after the page is set, so the browser is in album
    // mode before the album is opened.
    browser->TreePageChange(browser->TreePage);
    ASSERT_TRUE(browser->OpenAlbumFile(albumPath.c_str()));
    ASSERT_EQ(browser->FileViewer->GetItems()->GetCount(), 1);
    // Cleared so that text left from the first question is not taken for a new one.
    asked.clear();
    browser->FileViewer->GetItems()->GetItem(0)->SetSelected(true);
    browser->DeleteItemClick();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Exists(dir + "z.jpg"));
    EXPECT_EQ(browser->FileViewer->GetAlbum().GetCount(), 0);
    browser->SaveAlbum();
    // An album without entries is saved as an empty file; the file itself remains.
    EXPECT_EQ(testenv::ReadFile(albumPath), "");
}

// Turns a picture whose sides are not whole JPEG blocks and compares the result with what jpegtran
// makes of the same source.
TEST_F(ImageBrowserTest, AJpegTurnEqualsJpegtranAndKeepsTheExifData)
{
    REQUIRE_TOOLS("djpeg", "jpegtran", "exiftool");
    const std::string dir = testenv::MakeScratchDir("ib-turn");
    ASSERT_TRUE(
        RunOk(std::string(kConvert) + " -size 37x21 gradient:red-blue -quality 90 " + Quote(dir + "t.jpg")));
    ASSERT_TRUE(
        RunOk("exiftool -q -overwrite_original -Artist=Tester -Make=Brovista " + Quote(dir + "t.jpg")));
    // Made before the browser turns t.jpg, because the browser replaces that file. With -trim,
    // edge blocks that cannot be turned exactly are dropped.
    ASSERT_TRUE(RunOk("jpegtran -rotate 90 -trim -copy all -outfile " + Quote(dir + "ref.jpg") + " " +
                      Quote(dir + "t.jpg")));
    Open();
    Browse(dir);
    Select({"t.jpg"});
    TMenuItem* turn90 = browser->JPGItems[0];
    browser->JPG90ItemClick(turn90);
    // Both files are decoded and the pixels hashed, so differences in headers or coding do not
    // matter.
    const std::string ours = testenv::RunCommand("djpeg -pnm " + Quote(dir + "t.jpg") + " | md5sum");
    const std::string theirs = testenv::RunCommand("djpeg -pnm " + Quote(dir + "ref.jpg") + " | md5sum");
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(testenv::RunCommand("exiftool -s3 -Artist " + Quote(dir + "t.jpg")), "Tester\n");
    const Thumbnail* header = TFileListView::DescOf(Item("t.jpg"))->GetHeader();
    ASSERT_NE(header, nullptr);
    // Of the 21 rows only 16 make whole blocks, and they become the width. The 37 columns become
    // the height; their partial blocks land at the bottom edge, where JPEG allows them, so nothing
    // is cut.
    EXPECT_EQ(header->width, 16) << "21 rows trimmed to 16, now the width";
    EXPECT_EQ(header->height, 37);
}

TEST_F(ImageBrowserTest, FilesCopiedToTheClipboardPasteIntoAnotherFolder)
{
    const std::string src = testenv::MakeScratchDir("ib-clip-src");
    const std::string dst = testenv::MakeScratchDir("ib-clip-dst");
    MakePictures(src, {"1.jpg", "2.jpg", "3 three.jpg"});
    // The clipboard is kept in a shared file, so it is emptied before the test and again at its
    // end to keep other tests apart from it.
    win32::clipboard::Reset();
    Open();
    Browse(src);
    Select({"1.jpg", "2.jpg", "3 three.jpg"});
    browser->ClipboardCopyItemClick();
    const std::string shared = testenv::ReadFile(win32::clipboard::SharedFilePath());
    // The list holds file URIs, in which the space of "3 three.jpg" has to be written as %20.
    EXPECT_NE(shared.find("file://" + src + "3%20three.jpg"), std::string::npos);

    Browse(dst);
    Select({});
    browser->ClipboardInsertItemClick();
    // Comparing whole sets shows that the space came back from %20 and that nothing else was left
    // in the folder.
    EXPECT_EQ(Names(dst), (std::set<std::string>{"1.jpg", "2.jpg", "3 three.jpg"}));
    EXPECT_EQ(browser->FileViewer->GetItems()->GetCount(), 3);
    win32::clipboard::Reset();
}

// Follows an album shown through a rename, a change to another album and a deletion. The browser
// saves the shown album on its own at such moments, so a stale file name would bring an old file
// back.
TEST_F(ImageBrowserTest, AlbumsAreMadeRenamedAndDeletedWithoutComingBack)
{
    const std::string pics = testenv::MakeScratchDir("ib-albums");
    MakePictures(pics, {"p.jpg", "q.jpg"});
    const std::string albums = m_dataFolder + "albums/";
    // The star stands outside the quotes, so the shell expands it and the folder itself stays.
    testenv::RunCommand("rm -rf " + Quote(albums) + "*");
    Open();
    browser->TreePage->SetActivePage(browser->TabSheet2);
    browser->TreePageChange(browser->TreePage);
    ASSERT_NE(browser->AlbumTree->GetSelected(), nullptr);
    EXPECT_EQ(std::string(browser->GetCaption().GetData()), "Albums");

    browser->ATNewAlbumItemClick();
    // The first node is selected again so that the second album is made in the same place as the
    // first, and its name has to be given a number.
    browser->AlbumTree->SetSelected(browser->AlbumTree->GetItems()->GetFirstNode());
    browser->ATNewAlbumItemClick();
    EXPECT_TRUE(Exists(albums + "New album.plb"));
    EXPECT_TRUE(Exists(albums + "New album (2).plb"));
    // "New album.plb" and "New album (2).plb" are taken, so the next is 3, with the number placed
    // before the extension. A name that is free comes back unchanged.
    EXPECT_EQ(TImageBrowser::FreeName(albums.c_str(), "New album.plb", true), GString("New album (3).plb"));
    EXPECT_EQ(TImageBrowser::FreeName(albums.c_str(), "New folder", false), GString("New folder"));

    // The album shown gets pictures, then a new name; choosing another writes it under that name.
    TTreeNode* node = browser->AlbumTree->FindNode(albums.c_str());
    ASSERT_NE(node, nullptr);
    TTreeNode* album = nullptr;
    for (TTreeNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        if (child->GetText() == AnsiString("New album.plb"))
            album = child;
    ASSERT_NE(album, nullptr);
    browser->AlbumTree->SetSelected(album);
    browser->AlbumTree->SetSelectedPath((albums + "New album.plb").c_str());
    // Both the node and the path are set first, as the handler is given the path the tree reports;
    // it then binds the list to that album.
    browser->AlbumTreeDirChange(browser->AlbumTree, browser->AlbumTree->GetSelectedPath());
    EXPECT_EQ(std::string(browser->GetCaption().GetData()), "Albums -- Album: New album.plb");
    browser->FileViewer->AddFile((pics + "p.jpg").c_str());
    browser->FileViewer->AddFile((pics + "q.jpg").c_str());
    AnsiString text = "Holiday.plb";
    // Called as if the label had been edited in the tree. The handler renames the file and also
    // has to change the name the shown album is bound to.
    browser->AlbumTreeEdited(browser->AlbumTree, album, text);
    EXPECT_FALSE(Exists(albums + "New album.plb"));
    EXPECT_TRUE(Exists(albums + "Holiday.plb"));
    EXPECT_EQ(std::string(browser->FileViewer->GetAlbum().GetFileName().GetData()), albums + "Holiday.plb");
    EXPECT_EQ(std::string(browser->GetCaption().GetData()), "Albums -- Album: Holiday.plb");

    TTreeNode* second = nullptr;
    for (TTreeNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        if (child->GetText() == AnsiString("New album (2).plb"))
            second = child;
    ASSERT_NE(second, nullptr);
    browser->AlbumTree->SetSelected(second);
    browser->AlbumTree->SetSelectedPath((albums + "New album (2).plb").c_str());
    // Leaving the first album saves it. Its two pictures were only added to the list until now, so
    // the file content below proves that they were written under the new name and in the order
    // added.
    browser->AlbumTreeDirChange(browser->AlbumTree, browser->AlbumTree->GetSelectedPath());
    EXPECT_FALSE(Exists(albums + "New album.plb")) << "the old name does not come back";
    EXPECT_EQ(testenv::ReadFile(albums + "Holiday.plb"),
              "\"" + pics + "p.jpg\"\r\n\"" + pics + "q.jpg\"\r\n");

    // Deleting the album shown: it is not written again afterwards.
    win32::SetMessageBoxHandler([](HWND, const char*, const char*, UINT) { return IDYES; });
    // Gives the shown album a change that is not saved yet, so that a later save would have
    // something to write.
    browser->FileViewer->AddFile((pics + "p.jpg").c_str());
    browser->ATDeleteItemClick();
    EXPECT_FALSE(Exists(albums + "New album (2).plb"));
    browser->UpdateItemClick();
    // Refreshing and closing are both moments at which a shown album could be saved; neither may
    // create the deleted file again.
    browser.reset();
    EXPECT_FALSE(Exists(albums + "New album (2).plb"));
    EXPECT_TRUE(Exists(albums + "Holiday.plb"));
}

// Sends a real right click through the headless display instead of calling the handler, so the
// path from the mouse message to the menu is tested as well.
TEST_F(ImageBrowserTest, ARightClickInTheListOpensItsMenu)
{
    const std::string dir = testenv::MakeScratchDir("ib-menu");
    MakePictures(dir, {"a.jpg"});
    Open();
    Browse(dir);
    int menus = 0;
    win32::SetScriptedAnswers(
        [&](HWND, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            if (kind == win32::ModalKind::Menu)
                ++menus;
            // Zero means that no menu command was chosen, so the menu closes without doing
            // anything.
            return 0;
        });
    HWND list = browser->FileViewer->GetHandle();
    RECT r{};
    GetClientRect(list, &r);
    // A point 20 pixels in from the bottom right corner; with a single picture in the list this is
    // empty space, so the click selects nothing.
    POINT p{r.right - 20, r.bottom - 20};
    ClientToScreen(list, &p);
    m_display->InjectMouseMove(p.x, p.y);
    m_display->InjectButton(p.x, p.y, 2, true); // the right button
    m_display->InjectButton(p.x, p.y, 2, false);
    Pump();
    EXPECT_EQ(menus, 1);
    // Nothing selected: the file commands hide, the views stay.
    EXPECT_FALSE(browser->CopyToItem->GetVisible());
    EXPECT_TRUE(browser->ViewItem->GetVisible());
    EXPECT_TRUE(browser->SlideshowItem->GetVisible());
}

// Copying refreshes the browser afterwards, and that refresh must not lose the album in view. The
// album is opened through the tree, since its selected path is one of the things checked.
TEST_F(ImageBrowserTest, CopyingFromAnAlbumKeepsTheAlbumShown)
{
    const std::string pics = testenv::MakeScratchDir("ib-album-copy");
    const std::string out = testenv::MakeScratchDir("ib-album-out");
    MakePictures(pics, {"k.jpg"});
    const std::string albumPath = m_dataFolder + "albums/Keep.plb";
    testenv::WriteFile(albumPath, "\"" + pics + "k.jpg\"\r\n");
    Open();
    browser->TreePage->SetActivePage(browser->TabSheet2);
    browser->TreePageChange(browser->TreePage);
    TTreeNode* node = browser->AlbumTree->FindNode((m_dataFolder + "albums/").c_str());
    ASSERT_NE(node, nullptr);
    TTreeNode* album = nullptr;
    for (TTreeNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        if (child->GetText() == AnsiString("Keep.plb"))
            album = child;
    ASSERT_NE(album, nullptr);
    browser->AlbumTree->SetSelected(album);
    browser->AlbumTree->SetSelectedPath(albumPath.c_str());
    browser->AlbumTreeDirChange(browser->AlbumTree, browser->AlbumTree->GetSelectedPath());
    ASSERT_EQ(browser->FileViewer->GetItems()->GetCount(), 1);
    browser->FileViewer->GetItems()->GetItem(0)->SetSelected(true);
    browser->ChooseFolder = [&](const GString&, GString& folder)
    {
        folder = out.c_str();
        return true;
    };
    browser->CopyToItemClick();
    // The copy comes from the path stored in the album entry, not from the folder the album file
    // lies in.
    EXPECT_TRUE(Exists(out + "k.jpg"));
    // The album file that is shown counts as present: the album stays bound and listed.
    EXPECT_EQ(std::string(browser->AlbumTree->GetSelectedPath().c_str()), albumPath);
    EXPECT_EQ(std::string(browser->FileViewer->GetAlbum().GetFileName().GetData()), albumPath);
    EXPECT_EQ(browser->FileViewer->GetItems()->GetCount(), 1);
}
