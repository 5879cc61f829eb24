// The folder tree over a folder tree the test makes, with home, desktop and pictures redirected
// into it: walking to folders (names differing only in case are different folders, the root of
// the file system too), lazy filling, free names for new folders and files, the selection reports
// of clicks and arrow keys, the subtree of a root folder, and the shared system image list.
#include "TDirTree.h"

#include "GuiTestSupport.h"
#include "ScopedEnv.h"
#include "TCustomImageList.h"
#include "TestEnv.h"
#include "TreeNodeData.h"
#include "shell/desktopfolder.h"
#include "shell/fileinfo.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Uses lstat, which does not follow links, so a link with a missing target counts as existing too.
// A missing parent folder gives false.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Uses stat, which follows links, so a link to a folder counts as a folder.
bool IsDir(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// SetUp makes a small folder tree, points the environment at it and only then builds the TDirTree,
// so the places it shows lie in the scratch folder. Each path the tree reports lands in m_reports.
// Tests clear that list just before the step they check, so its content belongs to that step
// alone.
class DirTreeTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_scratch = testenv::MakeScratchDir("dirtree");
        // Parents come before their children because mkdir makes one level at a time. "Photos" and
        // "photos" need a file system that tells case apart; elsewhere the second mkdir fails and
        // the set-up stops.
        for (const char* dir :
             {"home", "home/Desktop", "home/Pictures", "home/Pictures/Trip", "home/.cache", "config", "tree",
              "tree/Photos", "tree/photos", "tree/Photos/2026", "tree/name", "tree/empty"})
            ASSERT_EQ(mkdir((m_scratch + dir).c_str(), 0755), 0) << dir;
        // Each file holds one byte, which lets a later test tell the untouched a.txt from the
        // empty files CreateFile makes.
        for (const char* file : {"tree/a.txt", "tree/README", "tree/.profile", "home/notes.txt"})
            ASSERT_TRUE(testenv::WriteFile(m_scratch + file, "x")) << file;
        // The variables are set before the tree is built, because it takes its home, desktop and
        // pictures folders from them.
        m_env.push_back(std::make_unique<testenv::ScopedEnv>("HOME", (m_scratch + "home").c_str()));
        m_env.push_back(
            std::make_unique<testenv::ScopedEnv>("XDG_CONFIG_HOME", (m_scratch + "config").c_str()));
        m_env.push_back(
            std::make_unique<testenv::ScopedEnv>("XDG_DESKTOP_DIR", (m_scratch + "home/Desktop").c_str()));
        m_env.push_back(
            std::make_unique<testenv::ScopedEnv>("XDG_PICTURES_DIR", (m_scratch + "home/Pictures").c_str()));

        // The host is both owner and parent, but TearDown deletes the tree itself while the host
        // is still there.
        m_tree = new TDirTree(m_host.get());
        m_tree->SetParent(m_host.get());
        m_tree->SetBounds(0, 0, kHostW, kHostH);
        // The handler is in place before Reset, so a report made during the first filling would
        // show up in m_reports.
        m_tree->OnDirChange = [this](TObject* sender, const AnsiString& path)
        {
            EXPECT_EQ(sender, m_tree);
            m_reports.push_back(path.c_str());
        };
        m_tree->HandleNeeded();
        m_tree->Reset();
        Pump();
    }
    void TearDown() override
    {
        // The pointer is null when a test has already deleted the tree, and deleting null does
        // nothing.
        delete m_tree;
        m_env.clear();
        GuiFixture::TearDown();
    }

    // Finds the first direct child with exactly this text, case included. It looks only at nodes
    // already read and expands nothing, so null can also mean that the folder was not opened yet.
    // A null node gives null.
    TTreeNode* Child(TTreeNode* node, const std::string& text)
    {
        for (TTreeNode* c = node ? node->getFirstChild() : nullptr; c; c = c->getNextSibling())
            if (c->GetText().c_str() == text)
                return c;
        return nullptr;
    }
    // Gives the texts of the direct children in tree order. Unlike Child, it needs a node that is
    // not null.
    std::vector<std::string> Texts(TTreeNode* node)
    {
        std::vector<std::string> out;
        for (TTreeNode* c = node->getFirstChild(); c; c = c->getNextSibling())
            out.push_back(c->GetText().c_str());
        return out;
    }
    std::string SelectedNodePath() { return m_tree->GetNodePath(m_tree->GetSelected()).c_str(); }
    // Looked up anew at each call, because SetRoot can put a different first node in place.
    TTreeNode* Root() { return m_tree->GetItems()->GetFirstNode(); }
    // The middle of the node's label in the host's client coordinates.
    POINT LabelPoint(TTreeNode* node)
    {
        // With true, DisplayRect covers only the label's text instead of the whole row. It is in
        // the tree's coordinates, so the middle is mapped to the host's.
        const TRect r = node->DisplayRect(true);
        return ToHost(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // The point comes by value, so the mapping changes only this copy. Press and Release take host
    // coordinates.
    POINT ToHost(POINT p)
    {
        MapWindowPoints(m_tree->GetHandle(), m_host->GetHandle(), &p, 1);
        return p;
    }
    // The reverse of ToHost, needed because the tree's hit test takes the tree's own coordinates.
    POINT ToTree(POINT p)
    {
        MapWindowPoints(m_host->GetHandle(), m_tree->GetHandle(), &p, 1);
        return p;
    }

    std::string m_scratch; // ends in "/"
    std::vector<std::unique_ptr<testenv::ScopedEnv>> m_env;
    TDirTree* m_tree = nullptr;
    // The reported paths in order of arrival, kept until a test clears them.
    std::vector<std::string> m_reports;
};

TEST_F(DirTreeTest, TheFirstLevelIsTheDesktopWithItsPlacesFilledOnlyWhenOpened)
{
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(std::string(Root()->GetText().c_str()), "Desktop");
    // The first node carries no data of its own, so code that reads a node's data must allow for
    // null here.
    EXPECT_EQ(Root()->GetData(), nullptr);
    // The first node's path ends in "/", while a node below it, such as Pictures further down, has
    // a path without one.
    EXPECT_EQ(std::string(m_tree->GetNodePath(Root()).c_str()), m_scratch + "home/Desktop/");
    // The places keep this fixed order; they are not sorted by name like the folders below them.
    EXPECT_EQ(Texts(Root()), (std::vector<std::string>{"Home", "Desktop", "Pictures", "File System"}));

    // Nothing below a place is read before it opens; it shows its expand button meanwhile.
    TTreeNode* home = Child(Root(), "Home");
    ASSERT_NE(home, nullptr);
    // No children are loaded, yet HasChildren is set. Without that flag there would be no button
    // to open the node with.
    EXPECT_EQ(home->GetCount(), 0);
    EXPECT_TRUE(home->GetHasChildren());
    home->Expand(false);
    // Folders only, hidden ones left out, in name order.
    EXPECT_EQ(Texts(home), (std::vector<std::string>{"Desktop", "Pictures"}));
    EXPECT_EQ(std::string(m_tree->GetNodePath(Child(home, "Pictures")).c_str()), m_scratch + "home/Pictures");
    // Neither the filling in SetUp nor expanding a node counts as a change of folder.
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(DirTreeTest, SetDirectoryWalksToTheFolderComparingNamesExactly)
{
    // The node's path never ends in "/" here, even when the given path does: "tree/photos/" leads
    // to the node "tree/photos". The last row must end on a node below the first one, whose own
    // path would be "home/Desktop/".
    const struct
    {
        std::string path;
        std::string expectedNode;
        std::string expectedText;
    } rows[] = {
        {m_scratch + "tree/Photos/2026", m_scratch + "tree/Photos/2026", "2026"},
        {m_scratch + "tree/photos/", m_scratch + "tree/photos", "photos"},
        {m_scratch + "tree/Photos", m_scratch + "tree/Photos", "Photos"},
        {m_scratch + "home/Pictures/Trip", m_scratch + "home/Pictures/Trip", "Trip"},
        {m_scratch + "home/Desktop", m_scratch + "home/Desktop", "Desktop"},
    };
    // All rows use the same tree, so each walk starts from where the one before ended, with nodes
    // already open.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.path);
        m_reports.clear();
        m_tree->SetDirectory(row.path.c_str());
        // Stops here when nothing is selected, since the checks below use the node.
        ASSERT_NE(m_tree->GetSelected(), nullptr);
        EXPECT_EQ(SelectedNodePath(), row.expectedNode);
        EXPECT_EQ(std::string(m_tree->GetSelected()->GetText().c_str()), row.expectedText);
        // One walk gives exactly one report, however many folders it passes, and the reported path
        // has a "/" added.
        EXPECT_EQ(m_reports, std::vector<std::string>{row.expectedNode + "/"});
        EXPECT_EQ(std::string(m_tree->GetSelectedPath().c_str()), row.expectedNode + "/");
        EXPECT_EQ(std::string(m_tree->GetDirectory().c_str()), row.expectedNode + "/");
        // The nodes on the way are open.
        EXPECT_TRUE(m_tree->GetSelected()->GetParent()->GetExpanded());
    }
}

TEST_F(DirTreeTest, PathsThatAreNoFoldersChangeNothing)
{
    m_tree->SetDirectory((m_scratch + "tree/Photos").c_str());
    m_reports.clear();
    // The same node must still be selected at the end; comparing the pointer also shows that it
    // was not replaced by a new one.
    TTreeNode* before = m_tree->GetSelected();
    // In turn: a name that differs from both real folders only in case, a plain file, a missing
    // entry, a relative path and an empty one. Both ways of walking and the search must refuse
    // each.
    for (const std::string& path : {m_scratch + "tree/PHOTOS", m_scratch + "tree/a.txt",
                                    m_scratch + "missing", std::string("tree"), std::string("")})
    {
        SCOPED_TRACE(path);
        m_tree->SetDirectory(path.c_str());
        m_tree->NavigateTo(path.c_str());
        EXPECT_EQ(m_tree->FindNode(path.c_str()), nullptr);
    }
    EXPECT_EQ(m_tree->GetSelected(), before);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(DirTreeTest, TheRootOfTheFileSystemCanBeReached)
{
    // FindNode only looks a node up. The selection moves with the SetDirectory below.
    TTreeNode* found = m_tree->FindNode("/");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->GetText().c_str()), "File System");
    EXPECT_EQ(std::string(m_tree->GetNodePath(found).c_str()), "/");

    m_tree->SetDirectory("/");
    EXPECT_EQ(m_tree->GetSelected(), found);
    // The list was not cleared since SetUp, so this also shows that FindNode reported nothing. The
    // root keeps its single "/" instead of getting a second one.
    EXPECT_EQ(m_reports, std::vector<std::string>{"/"});
    EXPECT_EQ(std::string(m_tree->GetDirectory().c_str()), "/");

    // Walking on from the root goes through the file system's folders.
    m_tree->NavigateTo((m_scratch + "tree/photos").c_str());
    EXPECT_EQ(SelectedNodePath(), m_scratch + "tree/photos");
    // The search ends on the very node the walk selected, so both take the same way through the
    // tree.
    EXPECT_EQ(m_tree->FindNode((m_scratch + "tree/photos").c_str()), m_tree->GetSelected());

    // With the root as the tree's root folder, the first node is the root.
    m_tree->SetRoot("/");
    EXPECT_EQ(m_tree->FindNode("/"), Root());
    // The inner expression is true only when both folders are missing, so the check passes as soon
    // as one of "tmp" and "usr" is there.
    EXPECT_NE(Child(Root(), "tmp") == nullptr && Child(Root(), "usr") == nullptr, true);
}

TEST_F(DirTreeTest, SetDirectoryWithTheSameTextWalksOnlyOnce)
{
    // The trailing "/" matters: it is the form the tree stores, so a second call with this text
    // compares equal.
    const std::string photos = m_scratch + "tree/Photos/";
    m_tree->SetDirectory(photos.c_str());
    // The user picks another node meanwhile; the same text again does not walk back.
    m_tree->SetSelected(m_tree->FindNode((m_scratch + "tree/photos").c_str()));
    // Setting the selection did not change the stored text, so this call finds it equal and leaves
    // the user's node selected.
    m_tree->SetDirectory(photos.c_str());
    EXPECT_EQ(SelectedNodePath(), m_scratch + "tree/photos");
    // Without the trailing "/" the text differs from the stored one and is walked.
    m_tree->SetDirectory((m_scratch + "tree/Photos").c_str());
    EXPECT_EQ(SelectedNodePath(), m_scratch + "tree/Photos");
}

TEST_F(DirTreeTest, CreateFolderFindsAFreeName)
{
    TTreeNode* tree = m_tree->FindNode((m_scratch + "tree").c_str());
    ASSERT_NE(tree, nullptr);
    // The rows build on each other. "name" exists from SetUp, so the first row makes "name (2)",
    // and the second finds that one taken too and makes "name (3)". A file blocks a folder's name
    // as well, and for a folder the counter follows the whole name: "a.txt (2)".
    const struct
    {
        std::string name;
        std::string made;
    } rows[] = {{"name", "name (2)"}, {"name", "name (3)"}, {"fresh", "fresh"}, {"a.txt", "a.txt (2)"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        TTreeNode* made = m_tree->CreateFolder(tree, row.name.c_str());
        EXPECT_TRUE(IsDir(m_scratch + "tree/" + row.made));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(std::string(made->GetText().c_str()), row.made);
        // Reading the parent again replaces its children but keeps the parent node, so the pointer
        // stays good for the next row.
        EXPECT_EQ(made->GetParent(), tree);
        EXPECT_EQ(std::string(m_tree->GetNodePath(made).c_str()), m_scratch + "tree/" + row.made);
        // The node was read again: the new folder shows once, beside the others.
        EXPECT_EQ(Child(tree, row.made), made);
        EXPECT_NE(Child(tree, "Photos"), nullptr);
    }
    // Names that are no single entry are refused.
    for (const char* bad : {"", ".", "..", "x/y"})
        EXPECT_EQ(m_tree->CreateFolder(tree, bad), nullptr) << bad;
    // For "x/y" not even the first part may be made.
    EXPECT_FALSE(Exists(m_scratch + "tree/x"));
    // Without a parent node there is no folder to create in, so the result is null.
    EXPECT_EQ(m_tree->CreateFolder(nullptr, "name"), nullptr);
}

TEST_F(DirTreeTest, CreateFilePutsTheCounterBeforeTheExtension)
{
    TTreeNode* tree = m_tree->FindNode((m_scratch + "tree").c_str());
    ASSERT_NE(tree, nullptr);
    // The counter goes before the extension: "a (2).txt". README has none, and the leading dot of
    // ".profile" starts no extension, so there it goes to the end. The last row shows that the
    // folder "name" blocks a file's name too. Here also the second row depends on the first.
    const struct
    {
        std::string name;
        std::string made;
    } rows[] = {{"a.txt", "a (2).txt"},       {"a.txt", "a (3).txt"}, {"README", "README (2)"},
                {".profile", ".profile (2)"}, {"new.jpg", "new.jpg"}, {"name", "name (2)"}};
    for (const auto& row : rows)
    {
        // The result is null even though the file was made, so it cannot tell success from
        // failure; the test looks at the disk instead.
        SCOPED_TRACE(row.name);
        // Files are no nodes of the folder tree.
        EXPECT_EQ(m_tree->CreateFile(tree, row.name.c_str()), nullptr);
        struct stat st;
        ASSERT_EQ(::stat((m_scratch + "tree/" + row.made).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
    }
    // The file that was there is untouched.
    struct stat st;
    ASSERT_EQ(::stat((m_scratch + "tree/a.txt").c_str(), &st), 0);
    // Still the one byte written in SetUp; a file opened for writing under the taken name would
    // now be empty.
    EXPECT_EQ(st.st_size, 1);
}

TEST_F(DirTreeTest, RefreshNodeReadsTheChildrenAgain)
{
    TTreeNode* tree = m_tree->FindNode((m_scratch + "tree").c_str());
    ASSERT_NE(tree, nullptr);
    // Expanding reads the children now, so the folder made next stays unknown until the node is
    // refreshed.
    tree->Expand(false);
    ASSERT_EQ(mkdir((m_scratch + "tree/later").c_str(), 0755), 0);
    EXPECT_EQ(Child(tree, "later"), nullptr);
    // The refresh deletes this selected child, so the selection has to move to a node that
    // survives.
    m_tree->SetSelected(Child(tree, "Photos"));
    m_tree->RefreshNode(tree);
    EXPECT_NE(Child(tree, "later"), nullptr);
    // The deleted child's selection moved to the refreshed node.
    EXPECT_EQ(m_tree->GetSelected(), tree);
}

TEST_F(DirTreeTest, AClickOnALabelReportsButOneOnTheExpandButtonDoesNot)
{
    m_tree->NavigateTo((m_scratch + "tree").c_str());
    TTreeNode* tree = m_tree->GetSelected();
    ASSERT_NE(tree, nullptr);
    TTreeNode* photos = Child(tree, "Photos");
    ASSERT_NE(photos, nullptr);
    // Scrolls first, because the label and button positions taken below hold only while the tree
    // does not scroll again.
    m_tree->SetTopItem(tree);
    Pump();
    m_reports.clear();

    // The expand button of "Photos": somewhere left of its label on its row.
    const POINT label = LabelPoint(photos);
    int buttonX = -1;
    // Tries each x from the left edge at the label's height and keeps the first one over the
    // button. If none is found, buttonX stays -1 and the assertion below stops the test before it
    // clicks anywhere.
    for (int x = 0; x < label.x && buttonX < 0; ++x)
        if (m_tree->GetHitTestInfoAt(ToTree(POINT{x, label.y}).x, ToTree(POINT{x, label.y}).y)
                .Contains(htOnButton))
            buttonX = x;
    ASSERT_GE(buttonX, 0);
    Press(buttonX, label.y);
    Release(buttonX, label.y);
    Pump();
    EXPECT_TRUE(m_reports.empty());
    // The button opens the node without selecting it.
    EXPECT_NE(m_tree->GetSelected(), photos);

    Press(label.x, label.y);
    Release(label.x, label.y);
    Pump();
    EXPECT_EQ(m_tree->GetSelected(), photos);
    // A click reports the node's path as it stands, without the trailing "/" that SetDirectory
    // adds.
    EXPECT_EQ(m_reports, std::vector<std::string>{m_scratch + "tree/Photos"});

    // A second click on the selected node reports again (late enough not to be a double click).
    m_clock.Advance(2000);
    Press(label.x, label.y);
    Release(label.x, label.y);
    Pump();
    // The list was not cleared between the clicks, so it holds one report from each.
    EXPECT_EQ(m_reports.size(), 2u);

    // A click on a node's icon reports as one on its label.
    TTreeNode* lower = Child(tree, "photos");
    ASSERT_NE(lower, nullptr);
    const POINT lowerLabel = LabelPoint(lower);
    int iconX = -1;
    // The same search as for the button, now for the icon on the row of "photos".
    for (int x = 0; x < lowerLabel.x && iconX < 0; ++x)
        if (m_tree->GetHitTestInfoAt(ToTree(POINT{x, lowerLabel.y}).x, ToTree(POINT{x, lowerLabel.y}).y)
                .Contains(htOnIcon))
            iconX = x;
    ASSERT_GE(iconX, 0);
    // Moves the clock on again, so this press cannot pair with the last one as a double click.
    m_clock.Advance(2000);
    m_reports.clear();
    Press(iconX, lowerLabel.y);
    Release(iconX, lowerLabel.y);
    Pump();
    EXPECT_EQ(m_tree->GetSelected(), lower);
    EXPECT_EQ(m_reports, std::vector<std::string>{m_scratch + "tree/photos"});
    // Puts the selection back on "Photos" as a known start for the arrow key. The list is cleared
    // after it, so a report from this step would not count.
    m_tree->SetSelected(photos);

    // An arrow key released reports the node it moved to.
    m_reports.clear();
    // Pressing moves the selection and releasing reports it, so the pair gives one report.
    m_display->InjectKey(VK_DOWN, true);
    m_display->InjectKey(VK_DOWN, false);
    Pump();
    // Must hold before the first entry is read.
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0], SelectedNodePath());
    EXPECT_NE(m_tree->GetSelected(), photos);
}

TEST_F(DirTreeTest, ARootFolderShowsOnlyItsSubtree)
{
    // A root folder that does not exist is not taken over: the tree keeps showing the desktop and
    // GetRoot stays empty.
    m_tree->SetRoot((m_scratch + "nowhere").c_str());
    EXPECT_EQ(std::string(Root()->GetText().c_str()), "Desktop");
    EXPECT_EQ(std::string(m_tree->GetRoot().c_str()), "");

    m_tree->SetRoot((m_scratch + "tree").c_str());
    EXPECT_EQ(std::string(m_tree->GetRoot().c_str()), m_scratch + "tree/");
    EXPECT_EQ(std::string(Root()->GetText().c_str()), "tree");
    // The order ignores case first: by plain character codes "Photos" would come before "empty".
    // For the two that differ only in case the capital one leads.
    EXPECT_EQ(Texts(Root()), (std::vector<std::string>{"empty", "name", "Photos", "photos"}));
    EXPECT_EQ(std::string(m_tree->GetNodePath(Root()).c_str()), m_scratch + "tree/");
    m_tree->NavigateTo((m_scratch + "tree/Photos/2026").c_str());
    EXPECT_EQ(SelectedNodePath(), m_scratch + "tree/Photos/2026");
    m_tree->NavigateTo((m_scratch + "tree").c_str());
    // The root folder itself is the first node, so the walk ends there and goes into no child.
    EXPECT_EQ(m_tree->GetSelected(), Root());
    // A folder made under the first node is read with the whole tree.
    TTreeNode* made = m_tree->CreateFolder(Root(), "name");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->GetText().c_str()), "name (2)");

    // An empty text brings back the desktop view with all its places.
    m_tree->SetRoot("");
    EXPECT_EQ(std::string(Root()->GetText().c_str()), "Desktop");
    EXPECT_EQ(Texts(Root()), (std::vector<std::string>{"Home", "Desktop", "Pictures", "File System"}));
}

TEST_F(DirTreeTest, TheSystemImageListOutlivesTheTree)
{
    // With SHGFI_SYSICONINDEX the return value is the handle of the system image list, shared by
    // the whole process; info receives the icon's index.
    SHFILEINFOA info{};
    const auto system = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA("/", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    ASSERT_NE(system, nullptr);
    const int count = ImageList_GetImageCount(system);
    ASSERT_GT(count, 0);
    // The tree uses the shared list itself and not a copy. That is why it must not destroy the
    // list when it goes.
    EXPECT_EQ(m_tree->GetImages()->GetHandle(), system);
    // The nodes carry the system's icons.
    EXPECT_GE(Child(Root(), "Home")->GetImageIndex(), 0);
    // The tree is deleted here and the member set to null, so TearDown does not delete it a second
    // time.
    delete m_tree;
    m_tree = nullptr;
    // The handle must still answer with the same number of images after the tree is gone. A list
    // destroyed with the tree would fail here.
    EXPECT_EQ(ImageList_GetImageCount(system), count);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(system, &cx, &cy));
    EXPECT_EQ(cx, 16);
}

TEST_F(DirTreeTest, CreatingInAFolderThatIsGoneGivesNoNode)
{
    TTreeNode* empty = m_tree->FindNode((m_scratch + "tree/empty").c_str());
    ASSERT_NE(empty, nullptr);
    // The folder disappears without the tree being told, so its node is still there but stands for
    // nothing on disk.
    ASSERT_EQ(rmdir((m_scratch + "tree/empty").c_str()), 0);
    EXPECT_EQ(m_tree->CreateFolder(empty, "new"), nullptr);
    EXPECT_EQ(m_tree->CreateFile(empty, "new.txt"), nullptr);
    // The missing parent must not be created again as a side effect of either call.
    EXPECT_FALSE(Exists(m_scratch + "tree/empty"));
    EXPECT_EQ(empty->GetCount(), 0);
}

TEST_F(DirTreeTest, TheParentListBelongsToTheParentNodeOrComesNewFromTheDesktop)
{
    TTreeNode* home = Child(Root(), "Home");
    ASSERT_NE(home, nullptr);
    home->Expand(false);
    TTreeNode* pictures = Child(home, "Pictures");
    ASSERT_NE(pictures, nullptr);
    // This is the very list held by the parent's node data, not a copy. The node keeps it, so the
    // caller must not free it.
    EXPECT_EQ(m_tree->GetParentIDList(pictures), static_cast<TreeNodeData*>(home->GetData())->AbsoluteIDList);
    // The first node has no parent, so there is no list to give; the same goes for a null node.
    EXPECT_EQ(m_tree->GetParentIDList(Root()), nullptr);
    EXPECT_EQ(m_tree->GetParentIDList(nullptr), nullptr);
    // Below the first node: a new list of the desktop's folder (or of the root folder).
    PIDLIST_ABSOLUTE desktop = m_tree->GetParentIDList(home);
    // The first node has no data to lend a list from, so this one is made for the call and belongs
    // to the caller, who frees it with ILFree. A caller must know which of the two cases it has.
    ASSERT_NE(desktop, nullptr);
    // SHGetPathFromIDListA is not told the buffer's size and expects room for MAX_PATH characters.
    char path[MAX_PATH] = "";
    EXPECT_TRUE(SHGetPathFromIDListA(desktop, path));
    EXPECT_EQ(std::string(path), m_scratch + "home/Desktop");
    ILFree(desktop);

    m_tree->SetRoot((m_scratch + "tree").c_str());
    // With a root folder set, the new list names that folder instead of the desktop.
    PIDLIST_ABSOLUTE root = m_tree->GetParentIDList(Root()->getFirstChild());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(SHGetPathFromIDListA(root, path));
    EXPECT_EQ(std::string(path), m_scratch + "tree");
    // This list is the caller's as well.
    ILFree(root);
}

TEST_F(DirTreeTest, AnArrowKeyWithNothingSelectedGoesNoFurther)
{
    int keyUps = 0;
    // Counts the key releases that get through to the program's own handler.
    m_tree->OnKeyUp = [&keyUps](TObject*, WORD&, TShiftState) { ++keyUps; };
    m_tree->SetSelected(nullptr);
    // The release is sent straight to the window without a press, so the selection cannot move
    // first. With no node to report, the tree stops the arrow key before OnKeyUp.
    SendMessageA(m_tree->GetHandle(), WM_KEYUP, VK_DOWN, 0);
    EXPECT_EQ(keyUps, 0);
    EXPECT_TRUE(m_reports.empty());
    // Other keys still reach the handler with nothing selected.
    SendMessageA(m_tree->GetHandle(), WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(keyUps, 1);

    m_tree->SetSelected(Root());
    // With a node selected, the arrow key reaches the handler and reports. The first node's path
    // brings its own trailing "/".
    SendMessageA(m_tree->GetHandle(), WM_KEYUP, VK_UP, 0);
    EXPECT_EQ(keyUps, 2);
    EXPECT_EQ(m_reports, std::vector<std::string>{m_scratch + "home/Desktop/"});
}

TEST_F(DirTreeTest, AWalkOutsideTheRootFolderEndsAndStillNamesTheFolder)
{
    // The tree now holds only what is below "tree", so the walk to "home/Pictures" cannot end on a
    // node of its own.
    m_tree->SetRoot((m_scratch + "tree").c_str());
    m_reports.clear();
    m_tree->NavigateTo((m_scratch + "home/Pictures").c_str());
    ASSERT_FALSE(m_reports.empty());
    // Only the last report is checked, so the walk may make others before it. It names the folder
    // asked for, although no node stands for it.
    EXPECT_EQ(m_reports.back(), m_scratch + "home/Pictures/");
    EXPECT_EQ(std::string(m_tree->GetSelectedPath().c_str()), m_scratch + "home/Pictures/");
    EXPECT_EQ(m_tree->FindNode((m_scratch + "home/Pictures").c_str()), nullptr);
}

TEST_F(DirTreeTest, Screenshot)
{
    m_tree->SetRoot(m_scratch.c_str());
    m_tree->SetDirectory((m_scratch + "tree/Photos/2026").c_str());
    // Scrolls back to the top, because both the first node and the selected one are compared in
    // the same picture.
    m_tree->SetTopItem(Root());
    const raster::OwnedSurface shot = Shot();
    Save(shot, "dirtree");
    // The selected row is in view and drawn marked even without the focus.
    const TRect r = m_tree->GetSelected()->DisplayRect(true);
    // An empty rectangle would mean that the row is not shown, and the pixel checks would prove
    // nothing.
    ASSERT_GT(r.bottom, r.top);
    ASSERT_LT(r.bottom, kHostH);
    // One pixel inside the label's corner lies beside the letters, so it shows the colour behind
    // the text.
    const POINT selected = ToHost(POINT{r.left + 1, r.top + 1});
    // Taken on the same row but far to the right of the label, where only the tree's background is
    // drawn.
    const uint32_t background = PixelAt(shot, kHostW - 30, selected.y);
    EXPECT_NE(PixelAt(shot, selected.x, selected.y), background);
    // An unselected label of the same tree is not marked.
    const TRect o = Root()->DisplayRect(true);
    const POINT other = ToHost(POINT{o.left + 1, o.top + 1});
    // The same corner of an unselected label has the plain background, so the difference above
    // comes from the selection.
    EXPECT_EQ(PixelAt(shot, other.x, other.y), background);
}

} // namespace
