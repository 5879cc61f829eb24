// The tree view: nodes built in code and their order in the window, children filled on first
// expansion, sorting one node's children, hit tests, selection by code and by click, deletions
// reported once per node, counted updates, the drop target, label editing, nodes kept over a new
// window, and dragging that starts only once the pointer moves.
#include "TTreeView.h"
#include "ControlTestSupport.h"
#include "TBitmap.h"
#include "TImageList.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

// Puts a tree on a form inside the host window. The helpers read the same facts from two sides,
// from the TTreeNode objects and by messages from the window, so that a test can show that both
// agree. Others turn tree points into host points for the simulated mouse.
class TreeViewTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        tree = new TTreeView(form.get());
        tree->SetBounds(10, 10, 220, 200);
        tree->SetParent(form.get());
        // Makes the window now, so that tests may send it messages and measure rows straight away.
        tree->HandleNeeded();
    }
    void TearDown() override
    {
        // The form owns the tree and goes before the host window does. This runs after the test
        // body has returned, so a handler that uses the test's locals and could fire during
        // destruction, such as OnDeletion, has to be cleared by the test itself.
        form.reset();
        ControlFixture::TearDown();
    }
    TTreeNodes* Items() { return tree->GetItems(); }

    // Texts in tree order as the nodes have them, children after their parent.
    std::string NodeOrder()
    {
        std::string out;
        // GetNext goes down into children before it goes on to the next sibling, whether or not
        // the nodes are expanded.
        for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext())
            out += (out.empty() ? "" : ",") + std::string(n->GetText().c_str());
        return out;
    }
    // The same as the window has them, each item's lParam checked against its node.
    std::string WindowOrder()
    {
        std::string out;
        WindowOrder(TVI_ROOT, out);
        return out;
    }
    // Appends the items below parent, depth first: an item's text, then its whole branch, then its
    // next sibling. That is the order of NodeOrder, so the two strings can be compared directly.
    void WindowOrder(HTREEITEM parent, std::string& out)
    {
        HWND h = tree->GetHandle();
        // The top level is asked for with TVGN_ROOT, since TVI_ROOT is a marker and no real item;
        // below it, TVGN_CHILD gives the first child.
        auto item = reinterpret_cast<HTREEITEM>(
            SendMessageA(h, TVM_GETNEXTITEM, parent == TVI_ROOT ? TVGN_ROOT : TVGN_CHILD, LPARAM(parent)));
        for (; item;
             item = reinterpret_cast<HTREEITEM>(SendMessageA(h, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item))))
        {
            // The window copies the text into this buffer, so texts of 64 characters or more would
            // be cut and no longer match NodeOrder.
            char text[64] = {};
            TVITEMA tv{};
            tv.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
            tv.hItem = item;
            tv.pszText = text;
            tv.cchTextMax = sizeof text;
            SendMessageA(h, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
            auto* node = reinterpret_cast<TTreeNode*>(tv.lParam);
            // Checks the link both ways: the item's lParam leads to the node, and the node's item
            // id leads back to the item.
            EXPECT_EQ(node->GetItemId(), item) << text;
            out += (out.empty() ? "" : ",") + std::string(text);
            WindowOrder(item, out);
        }
    }
    // A tree point in host client coordinates.
    POINT ToHost(int x, int y)
    {
        // The client origin is on the screen, while the simulated mouse counts from the host
        // window, so the host's own position is taken off.
        const TPoint origin = tree->GetClientOrigin();
        return POINT{origin.x - kHostX + x, origin.y - kHostY + y};
    }
    void ClickTree(int x, int y)
    {
        const POINT p = ToHost(x, y);
        Click(p.x, p.y);
        Pump();
    }
    // The first point of the node's row (scanning from the left) where the hit test says `what`.
    TPoint PointOn(TTreeNode* node, THitTest what)
    {
        // DisplayRect(false) is the whole row, DisplayRect(true) only the label. Scanning along
        // the middle of the row finds a button or an icon without fixing its offset in the test.
        const TRect row = node->DisplayRect(false);
        const int y = (row.top + row.bottom) / 2;
        for (int x = row.left; x < row.right; ++x)
            if (tree->GetHitTestInfoAt(x, y).Contains(what))
                return TPoint(x, y);
        // Marks the test as failed but lets it go on, with a point outside the tree.
        ADD_FAILURE() << "no point with hit test " << int(what) << " on " << node->GetText().c_str();
        return TPoint(-1, -1);
    }
    bool WindowExpanded(TTreeNode* node)
    {
        // Asks the window and not the node, so that a state kept only in the node shows up as a
        // difference.
        return SendMessageA(tree->GetHandle(), TVM_GETITEMSTATE, WPARAM(node->GetItemId()), TVIS_EXPANDED) &
               TVIS_EXPANDED;
    }
    // Four images of 16 x 16: red, green, blue, yellow.
    std::unique_ptr<TImageList> MakeImages()
    {
        auto list = std::make_unique<TImageList>(nullptr);
        TBitmap strip;
        strip.SetSize(64, 16);
        const TColor colours[] = {clRed, clLime, clBlue, clYellow};
        for (int i = 0; i < 4; ++i)
        {
            strip.GetCanvas()->GetBrush()->SetColor(colours[i]);
            // Each square leaves a margin of 2 pixels in its 16 pixel cell: the second one fills
            // 18 to 30 across.
            strip.GetCanvas()->FillRect(TRect(i * 16 + 2, 2, i * 16 + 14, 14));
        }
        // One bitmap of 64 x 16 is cut into four images, in the order of the colours, with indexes
        // 0 to 3.
        list->Add(&strip, nullptr);
        return list;
    }

    std::unique_ptr<TWinControl> form;
    // Owned by the form, so it must not be deleted here.
    TTreeView* tree = nullptr;
};

TEST_F(TreeViewTest, NodesAreAddedInTheOrderAsked)
{
    TTreeNode* b = Items()->Add(nullptr, "B");
    // Add puts a node last among the siblings of the one given, AddFirst puts it first, and Insert
    // puts it just before that node. The top level so becomes A, B, C, D although B was made
    // first.
    TTreeNode* d = Items()->Add(b, "D");
    TTreeNode* a = Items()->AddFirst(d, "A");
    TTreeNode* c = Items()->Insert(d, "C");
    TTreeNode* b2 = Items()->AddChild(b, "B2");
    TTreeNode* b1 = Items()->AddChildFirst(b, "B1");
    TTreeNode* b15 = Items()->Insert(b2, "B1.5");
    TTreeNode* b21 = Items()->AddChildObject(b2, "B2.1", &b2);
    EXPECT_EQ(NodeOrder(), "A,B,B1,B1.5,B2,B2.1,C,D");
    EXPECT_EQ(WindowOrder(), NodeOrder());
    EXPECT_EQ(Items()->GetCount(), 8);
    // The tree's index counts every node in tree order from 0: A, B, B1, B1.5, B2, B2.1. An index
    // outside 0 to 7 gives null instead of failing.
    EXPECT_EQ(Items()->GetItem(5), b21);
    EXPECT_EQ(Items()->GetItem(8), nullptr);
    EXPECT_EQ(Items()->GetItem(-1), nullptr);
    EXPECT_EQ(b21->GetData(), &b2);
    EXPECT_EQ(b21->GetLevel(), 2);
    EXPECT_EQ(b21->GetParent(), b2);
    EXPECT_EQ(a->GetParent(), nullptr);
    // A node's own index counts only its siblings: B1 is 0 and B1.5 is 1, whatever lies above them
    // in the tree.
    EXPECT_EQ(b15->GetIndex(), 1);
    EXPECT_EQ(c->GetIndex(), 2);
    EXPECT_EQ(b->GetCount(), 3);
    EXPECT_EQ(b->GetItem(2), b2);
    EXPECT_EQ(b->getFirstChild(), b1);
    EXPECT_EQ(b->GetLastChild(), b2);
    EXPECT_EQ(b1->getNextSibling(), b15);
    EXPECT_EQ(b1->getPrevSibling(), nullptr);
    EXPECT_EQ(d->getNextSibling(), nullptr);
    EXPECT_EQ(c->getPrevSibling(), b);
    EXPECT_TRUE(b21->HasAsParent(b));
    EXPECT_FALSE(b->HasAsParent(b21));
    EXPECT_TRUE(b->GetHasChildren());
    EXPECT_FALSE(a->GetHasChildren());
    EXPECT_EQ(Items()->GetNode(b15->GetItemId()), b15);
    EXPECT_EQ(b15->GetTreeView(), tree);
    EXPECT_EQ(b15->GetOwner(), Items());

    // Nodes of another tree are refused, not linked in.
    auto* other = new TTreeView(form.get());
    other->SetParent(form.get());
    TTreeNode* foreign = other->GetItems()->Add(nullptr, "foreign");
    EXPECT_EQ(Items()->AddChild(foreign, "x"), nullptr);
    EXPECT_EQ(Items()->Add(foreign, "x"), nullptr);
    EXPECT_EQ(Items()->Insert(foreign, "x"), nullptr);
    // Deleting or selecting a node of another tree does nothing either, as the unchanged counts of
    // 1 and 8 and the empty selection show.
    Items()->Delete(foreign);
    tree->SetSelected(foreign);
    EXPECT_EQ(other->GetItems()->GetCount(), 1);
    EXPECT_EQ(Items()->GetCount(), 8);
    EXPECT_EQ(tree->GetSelected(), nullptr);
}

TEST_F(TreeViewTest, ExpandingFillsChildrenOnceAndMayBeRefused)
{
    struct Case
    {
        bool allow;
        bool expanded;
    };
    // The first round lets the node open, the second refuses; both fill the children in the
    // handler.
    for (const Case c : {Case{true, true}, Case{false, false}})
    {
        Items()->Clear();
        TTreeNode* folder = Items()->Add(nullptr, "Folder");
        Items()->Add(nullptr, "Other");
        // Claims children that do not exist yet. The window then draws a button, which gives the
        // user something to click and the handler its chance to fill the node.
        folder->SetHasChildren(true);
        EXPECT_TRUE(folder->GetHasChildren());
        int expanding = 0;
        int expanded = 0;
        tree->OnExpanding = [&](TObject* sender, TTreeNode* node, bool& allow)
        {
            EXPECT_EQ(sender, tree);
            EXPECT_EQ(node, folder);
            ++expanding;
            // The handler runs for each expansion, so it must fill only an empty node; without
            // this test the second Expand below would add the children again.
            if (node->GetCount() == 0)
            {
                // The claim is withdrawn first, so that from here on the real children decide
                // whether there is a button.
                node->SetHasChildren(false);
                Items()->AddChild(node, "Sub 2");
                Items()->AddChildFirst(node, "Sub 1");
            }
            allow = c.allow;
        };
        tree->OnExpanded = [&](TObject*, TTreeNode* node)
        {
            EXPECT_EQ(node, folder);
            ++expanded;
        };
        // The button shows for the node without children yet.
        const TPoint button = PointOn(folder, htOnButton);
        ClickTree(button.x, button.y);
        EXPECT_EQ(expanding, 1) << c.allow;
        EXPECT_EQ(expanded, c.allow ? 1 : 0);
        EXPECT_EQ(folder->GetExpanded(), c.expanded);
        EXPECT_EQ(WindowExpanded(folder), c.expanded);
        // Refusing stops the opening only: the children added by the handler stay in both rounds.
        EXPECT_EQ(WindowOrder(), "Folder,Sub 1,Sub 2,Other");
        if (c.expanded)
        {
            // The children's rows are there below the node.
            TTreeNode* sub2 = folder->GetItem(1);
            EXPECT_GT(sub2->DisplayRect(false).top, folder->DisplayRect(false).top);
            EXPECT_EQ(
                tree->GetNodeAt(5, (sub2->DisplayRect(false).top + sub2->DisplayRect(false).bottom) / 2),
                sub2);
            folder->Collapse(false);
            folder->Expand(false);
            EXPECT_EQ(folder->GetCount(), 2); // filled once
            // One for the click and one for the Expand after the Collapse.
            EXPECT_EQ(expanding, 2);
        }
        // The handlers refer to variables of this round, so they must go before the round ends;
        // the Clear and the clicks of the next one would otherwise meet dead references.
        tree->OnExpanding = nullptr;
        tree->OnExpanded = nullptr;
    }
}

TEST_F(TreeViewTest, ExpandingInCodeTellsEveryTimeAndFullExpandReachesAllLevels)
{
    TTreeNode* a = Items()->Add(nullptr, "A");
    TTreeNode* a1 = Items()->AddChild(a, "A1");
    Items()->AddChild(a1, "A1x");
    TTreeNode* leaf = Items()->Add(nullptr, "Leaf");
    // Each event leaves a mark and the node's text: + for expanding, E for expanded, - for
    // collapsing, C for collapsed. The string thus checks the order as well as the number of
    // events.
    std::string log;
    bool allowCollapse = true;
    tree->OnExpanding = [&](TObject*, TTreeNode* n, bool&)
    { log += "+" + std::string(n->GetText().c_str()); };
    tree->OnExpanded = [&](TObject*, TTreeNode* n) { log += "E" + std::string(n->GetText().c_str()); };
    tree->OnCollapsing = [&](TObject*, TTreeNode* n, bool& allow)
    {
        log += "-" + std::string(n->GetText().c_str());
        allow = allowCollapse;
    };
    tree->OnCollapsed = [&](TObject*, TTreeNode* n) { log += "C" + std::string(n->GetText().c_str()); };

    a->Expand(false);
    a->Collapse(false);
    a->Expand(false); // the window alone would stay silent the second time
    EXPECT_EQ(log, "+AEA-ACA+AEA");
    log.clear();
    leaf->Expand(false); // nothing to show
    a->Expand(false);    // already open
    EXPECT_EQ(log, "");
    allowCollapse = false;
    a->Collapse(false);
    // A refused collapse leaves the node open and logs only the question, without a C for the
    // event that did not follow.
    EXPECT_TRUE(a->GetExpanded());
    EXPECT_EQ(log, "-A");
    allowCollapse = true;
    log.clear();

    tree->FullCollapse();
    EXPECT_FALSE(a->GetExpanded());
    tree->FullExpand();
    EXPECT_TRUE(a->GetExpanded());
    // A1 lies one level down and was never opened by itself, so this shows that FullExpand goes
    // below the top level.
    EXPECT_TRUE(a1->GetExpanded());
    EXPECT_FALSE(leaf->GetExpanded());
    tree->OnExpanding = nullptr;
    tree->OnExpanded = nullptr;
    tree->OnCollapsing = nullptr;
    tree->OnCollapsed = nullptr;
}

TEST_F(TreeViewTest, SortingOneNodesChildrenLeavesTheRestAlone)
{
    TTreeNode* z = Items()->Add(nullptr, "zeta");
    TTreeNode* m = Items()->Add(nullptr, "Mid");
    Items()->Add(nullptr, "alpha");
    for (const char* s : {"pear", "Apple", "fig", "apple"})
        Items()->AddChild(m, s);
    for (const char* s : {"y", "x"})
        Items()->AddChild(z, s);
    // Sorts the direct children of Mid only: zeta stays first at the top level and y stays before
    // x.
    m->AlphaSort();
    // Case is ignored and equal texts keep their order.
    EXPECT_EQ(NodeOrder(), "zeta,y,x,Mid,Apple,apple,fig,pear,alpha");
    EXPECT_EQ(WindowOrder(), NodeOrder());

    // By length, longest first, with the data passed through.
    intptr_t seen = 0;
    m->CustomSort(
        [&](TTreeNode* a, TTreeNode* b, intptr_t data)
        {
            seen = data;
            // Negative puts a first, so the longer text leads: Apple and apple with 5 letters,
            // then pear with 4 and fig with 3. The two equal lengths keep their earlier order.
            return int(std::strlen(b->GetText().c_str())) - int(std::strlen(a->GetText().c_str()));
        },
        42);
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(NodeOrder(), "zeta,y,x,Mid,Apple,apple,pear,fig,alpha");
    EXPECT_EQ(WindowOrder(), NodeOrder());

    // OnCompare decides AlphaSort when set.
    tree->OnCompare = [](TObject*, TTreeNode* a, TTreeNode* b, intptr_t, int& compare)
    { compare = -std::strcmp(a->GetText().c_str(), b->GetText().c_str()); };
    // With the sign turned round, strcmp sorts downwards. It minds case, and capitals have the
    // lower codes, so Apple comes after apple.
    m->AlphaSort();
    EXPECT_EQ(NodeOrder(), "zeta,y,x,Mid,pear,fig,apple,Apple,alpha");
    EXPECT_EQ(WindowOrder(), NodeOrder());

    // A sorted tree sorts everything at once and keeps new nodes in place.
    tree->OnCompare = nullptr;
    tree->SetSortType(stText);
    // The case-blind sort finds apple and Apple equal and keeps the order left by the OnCompare
    // sort, which is why apple now leads.
    EXPECT_EQ(NodeOrder(), "alpha,Mid,apple,Apple,fig,pear,zeta,x,y");
    Items()->AddChild(m, "banana");
    Items()->Add(nullptr, "beta");
    EXPECT_EQ(NodeOrder(), "alpha,beta,Mid,apple,Apple,banana,fig,pear,zeta,x,y");
    EXPECT_EQ(WindowOrder(), NodeOrder());
}

TEST_F(TreeViewTest, HitTestsNameThePartsOfARow)
{
    auto images = MakeImages();
    tree->SetImages(images.get());
    TTreeNode* top = Items()->Add(nullptr, "Pictures");
    top->SetImageIndex(0);
    TTreeNode* child = Items()->AddChild(top, "Holiday");
    child->SetImageIndex(1);
    // Opened so that the child has a row of its own; the hit tests below need its rectangle on
    // view.
    top->Expand(false);
    Pump();

    const TRect label = child->DisplayRect(true);
    const int y = (label.top + label.bottom) / 2;
    THitTests onLabel = tree->GetHitTestInfoAt(label.left + 3, y);
    EXPECT_TRUE(onLabel.Contains(htOnLabel));
    EXPECT_TRUE(onLabel.Contains(htOnItem));
    EXPECT_FALSE(onLabel.Contains(htOnIcon));
    EXPECT_EQ(tree->GetNodeAt(label.left + 3, y), child);

    // The icon is just left of the label.
    THitTests onIcon = tree->GetHitTestInfoAt(label.left - 8, y);
    EXPECT_TRUE(onIcon.Contains(htOnIcon));
    EXPECT_TRUE(onIcon.Contains(htOnItem));
    EXPECT_FALSE(onIcon.Contains(htOnLabel));

    const TPoint button = PointOn(top, htOnButton);
    // The button belongs to the row but not to the item: GetNodeAt still finds the node there,
    // while htOnItem covers only the icon and the label.
    EXPECT_FALSE(tree->GetHitTestInfoAt(button.x, button.y).Contains(htOnItem));
    EXPECT_EQ(tree->GetNodeAt(button.x, button.y), top);

    THitTests right = tree->GetHitTestInfoAt(label.right + 10, y);
    EXPECT_TRUE(right.Contains(htOnRight));
    EXPECT_FALSE(right.Contains(htOnItem));

    const int below = child->DisplayRect(false).bottom + 20;
    // Inside the client area but under the last row, which is htNowhere; a point past the client
    // area's lower edge is htBelow instead.
    THitTests nowhere = tree->GetHitTestInfoAt(20, below);
    EXPECT_TRUE(nowhere.Contains(htNowhere));
    EXPECT_FALSE(nowhere.Contains(htOnItem));
    EXPECT_EQ(tree->GetNodeAt(20, below), nullptr);
    EXPECT_TRUE(tree->GetHitTestInfoAt(20, tree->GetClientRect().bottom + 5).Contains(htBelow));
    EXPECT_TRUE(tree->GetHitTestInfoAt(-5, y).Contains(htToLeft));
    // The image list belongs to this test and is freed before the tree is, so the tree lets go of
    // it here.
    tree->SetImages(nullptr);
}

TEST_F(TreeViewTest, SelectionByCodeAndByClickAsksAndTells)
{
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    TTreeNode* b = Items()->Add(nullptr, "Beta");
    TTreeNode* c = Items()->Add(nullptr, "Gamma");
    std::vector<TTreeNode*> changed;
    bool refuse = false;
    tree->OnChanging = [&](TObject*, TTreeNode* node, bool& allow)
    {
        if (refuse && node == c)
            allow = false;
    };
    tree->OnChange = [&](TObject* sender, TTreeNode* node)
    {
        EXPECT_EQ(sender, tree);
        changed.push_back(node);
    };
    // Selecting in code raises OnChange just as a click does, once for the new node.
    tree->SetSelected(b);
    EXPECT_EQ(tree->GetSelected(), b);
    EXPECT_TRUE(b->GetSelected());
    EXPECT_FALSE(a->GetSelected());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], b);

    const TRect r = a->DisplayRect(true);
    ClickTree(r.left + 4, (r.top + r.bottom) / 2);
    EXPECT_EQ(tree->GetSelected(), a);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1], a);

    refuse = true;
    const TRect rc = c->DisplayRect(true);
    ClickTree(rc.left + 4, (rc.top + rc.bottom) / 2);
    // A refused click leaves the old selection and raises no OnChange.
    EXPECT_EQ(tree->GetSelected(), a);
    EXPECT_EQ(changed.size(), 2u);
    // The same question is asked for a selection in code, so the handler can refuse that too.
    c->SetSelected(true);
    EXPECT_EQ(tree->GetSelected(), a);
}

TEST_F(TreeViewTest, DeletionIsReportedOncePerNodeBeforeItGoes)
{
    // Each node carries an allocation the handler frees, as a folder tree does with its records.
    std::map<std::string, int> deleted;
    // Makes a handler that counts each deletion by the node's text. It serves both trees of this
    // test, so their nodes need texts that are unique within one tree.
    auto watch = [&](TCustomTreeView* t)
    {
        t->OnDeletion = [&](TObject*, TTreeNode* node)
        {
            // Children go first: they are gone by the time their parent is reported.
            EXPECT_EQ(node->GetCount(), 0) << node->GetText().c_str();
            ++deleted[node->GetText().c_str()];
            // Relies on one report for each node: the record is freed here and nowhere else, and
            // the pointer is cleared so that nobody finds it afterwards.
            delete static_cast<std::string*>(node->GetData());
            node->SetData(nullptr);
        };
    };
    // The new string belongs to the node's data until the OnDeletion handler frees it, so nodes
    // made this way need watch to be called for their tree first.
    auto add = [&](TTreeView* t, TTreeNode* parent, const char* text)
    { return t->GetItems()->AddChildObject(parent, text, new std::string(text)); };
    watch(tree);
    TTreeNode* a = add(tree, nullptr, "a");
    TTreeNode* a1 = add(tree, a, "a1");
    add(tree, a1, "a1x");
    add(tree, a, "a2");
    TTreeNode* b = add(tree, nullptr, "b");
    add(tree, b, "b1");
    add(tree, nullptr, "c");
    a->Expand(true);
    // Selects a node inside the branch about to be deleted, so the selection has to move to one
    // that stays.
    tree->SetSelected(a1);

    a->Delete();
    // Comparing the whole map shows three things: each node of the branch was reported, none
    // twice, and none outside it.
    EXPECT_EQ(deleted, (std::map<std::string, int>{{"a", 1}, {"a1", 1}, {"a1x", 1}, {"a2", 1}}));
    EXPECT_EQ(NodeOrder(), "b,b1,c");
    EXPECT_EQ(WindowOrder(), "b,b1,c");
    EXPECT_NE(tree->GetSelected(), nullptr); // the window moved on to a living node

    deleted.clear();
    // Takes the branch below b and leaves b itself, which then no longer counts as having
    // children.
    b->DeleteChildren();
    EXPECT_EQ(deleted, (std::map<std::string, int>{{"b1", 1}}));
    EXPECT_FALSE(b->GetHasChildren());

    deleted.clear();
    // Leaves the tree without nodes, so its handler has nothing more to report when the form
    // destroys it, after the map is gone.
    Items()->Clear();
    EXPECT_EQ(deleted, (std::map<std::string, int>{{"b", 1}, {"c", 1}}));
    EXPECT_EQ(Items()->GetCount(), 0);
    EXPECT_EQ(WindowOrder(), "");

    // Destroying the control: every node once; a shared image list outlives it.
    HIMAGELIST system = ImageList_Create(16, 16, ILC_COLOR24, 4, 4);
    TImageList shared(nullptr);
    // Marks the handle as not owned, so neither the TImageList nor the tree using it may destroy
    // the list behind it.
    shared.SetShareImages(true);
    shared.SetHandle(system);
    {
        auto* second = new TTreeView(form.get());
        second->SetParent(form.get());
        second->SetImages(&shared);
        watch(second);
        TTreeNode* x = add(second, nullptr, "x");
        add(second, x, "x1");
        add(second, nullptr, "y");
        deleted.clear();
        // Deleted directly and not through its owner, with its nodes still in it, so the
        // destructor itself has to report them.
        delete second;
        EXPECT_EQ(deleted, (std::map<std::string, int>{{"x", 1}, {"x1", 1}, {"y", 1}}));
    }
    EXPECT_EQ(ImageList_GetImageCount(system), 0); // still a list
    EXPECT_EQ(shared.GetHandle(), system);
    // Takes the handle out before the list is destroyed, so that the TImageList does not keep a
    // dead one.
    shared.SetHandle(nullptr);
    ImageList_Destroy(system); // the system's own, gone with it

    // An image list freed first leaves the tree without one.
    {
        auto own = MakeImages();
        tree->SetImages(own.get());
    }
    EXPECT_EQ(tree->GetImages(), nullptr);

    // One list in both slots: letting go of it in one keeps the other told when it goes.
    {
        auto both = MakeImages();
        tree->SetImages(both.get());
        tree->SetStateImages(both.get());
        // The tree must go on listening for the end of the list while one slot still uses it;
        // otherwise GetImages would be left with a dangling pointer once the block ends.
        tree->SetStateImages(nullptr);
        EXPECT_EQ(tree->GetImages(), both.get());
    }
    EXPECT_EQ(tree->GetImages(), nullptr);
}

TEST_F(TreeViewTest, UpdatesAreCountedAndHoldDrawing)
{
    Items()->Add(nullptr, "First");
    const raster::OwnedSurface before = Shot();
    Items()->BeginUpdate();
    // Nested on purpose: one EndUpdate brings the count from 2 to 1, and drawing must still be
    // held.
    Items()->BeginUpdate();
    Items()->Add(nullptr, "Second line of text");
    Items()->EndUpdate();
    EXPECT_EQ(Items()->GetUpdateCount(), 1);
    // Asks for a repaint outright, so an unchanged picture means that drawing is held and not
    // merely that nothing asked for it.
    tree->Invalidate();
    const raster::OwnedSurface held = Shot();
    // The areas compared are 150 x 60 pixels from the tree's upper left corner, where the first
    // rows are. The new line has to be missing there until the last EndUpdate.
    const POINT p = ToHost(0, 0);
    int differing = 0;
    for (int y = p.y; y < p.y + 60; ++y)
        for (int x = p.x; x < p.x + 150; ++x)
            differing += PixelAt(before, x, y) != PixelAt(held, x, y);
    EXPECT_EQ(differing, 0);
    Items()->EndUpdate();
    Items()->EndUpdate(); // one too many is ignored
    // The extra call leaves the count at 0. Below zero, a later BeginUpdate would only bring it
    // back to 0 and hold nothing.
    EXPECT_EQ(Items()->GetUpdateCount(), 0);
    const raster::OwnedSurface after = Shot();
    differing = 0;
    for (int y = p.y; y < p.y + 60; ++y)
        for (int x = p.x; x < p.x + 150; ++x)
            differing += PixelAt(before, x, y) != PixelAt(after, x, y);
    EXPECT_GT(differing, 0);
    EXPECT_EQ(WindowOrder(), "First,Second line of text");
}

TEST_F(TreeViewTest, DropTargetIsShownAndCleared)
{
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    TTreeNode* b = Items()->Add(nullptr, "Beta");
    // Reads the highlight from the window, where it is a state of each item, so that a mark left
    // behind on an old target is noticed.
    auto hilited = [&](TTreeNode* n)
    {
        return (SendMessageA(tree->GetHandle(), TVM_GETITEMSTATE, WPARAM(n->GetItemId()), TVIS_DROPHILITED) &
                TVIS_DROPHILITED) != 0;
    };
    tree->SetDropTarget(b);
    EXPECT_EQ(tree->GetDropTarget(), b);
    EXPECT_TRUE(b->GetDropTarget());
    EXPECT_TRUE(hilited(b));
    EXPECT_FALSE(hilited(a));
    // There is one target at a time: setting it through a node takes the mark off the former one.
    a->SetDropTarget(true);
    EXPECT_EQ(tree->GetDropTarget(), a);
    EXPECT_FALSE(hilited(b));
    tree->SetDropTarget(nullptr);
    EXPECT_EQ(tree->GetDropTarget(), nullptr);
    EXPECT_FALSE(hilited(a));
    b->SetDropTarget(true);
    b->Delete();
    // The tree must forget a target that is deleted, or it would hand out a pointer to a dead
    // node.
    EXPECT_EQ(tree->GetDropTarget(), nullptr);
}

TEST_F(TreeViewTest, LabelEditEndsWithOnEditedNaming)
{
    TTreeNode* a = Items()->Add(nullptr, "Album");
    Items()->Add(nullptr, "Other");
    bool allowEdit = true;
    tree->OnEditing = [&](TObject*, TTreeNode* node, bool& allow)
    {
        EXPECT_EQ(node, a);
        allow = allowEdit;
    };
    AnsiString got;
    // The text comes by reference, and what the handler leaves in it becomes the node's text:
    // Summer is typed, Summer (2) is stored.
    tree->OnEdited = [&](TObject*, TTreeNode* node, AnsiString& s)
    {
        EXPECT_EQ(node, a);
        got = s;
        s = s + " (2)";
    };
    ASSERT_TRUE(a->EditText());
    EXPECT_TRUE(tree->IsEditing());
    // The edit box is a window of its own that the tree makes for the edit, so it is asked for
    // only after EditText has succeeded.
    HWND edit = reinterpret_cast<HWND>(SendMessageA(tree->GetHandle(), TVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, "Summer");
    Key(VK_RETURN);
    Pump();
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(got, AnsiString("Summer"));
    EXPECT_EQ(a->GetText(), AnsiString("Summer (2)"));
    EXPECT_EQ(WindowOrder(), "Summer (2),Other");

    // Cancelled: no OnEdited, the text stays.
    got = "";
    ASSERT_TRUE(a->EditText());
    // True cancels the edit; false, used further down, accepts it and so raises OnEdited.
    a->EndEdit(true);
    EXPECT_EQ(got, AnsiString(""));
    EXPECT_EQ(a->GetText(), AnsiString("Summer (2)"));

    // A handler that deletes the node it was told of.
    TTreeNode* doomed = Items()->Add(nullptr, "Doomed");
    // The first handler expects only the Album node, so it is taken off before another node is
    // edited.
    tree->OnEditing = nullptr;
    // The node dies while the control is still finishing its edit, so the control must not store
    // the text in it after the handler returns.
    tree->OnEdited = [&](TObject*, TTreeNode* node, AnsiString&) { node->Delete(); };
    ASSERT_TRUE(doomed->EditText());
    doomed->EndEdit(false);
    EXPECT_EQ(WindowOrder(), "Summer (2),Other");
    tree->OnEdited = nullptr;
    tree->OnEditing = [&](TObject*, TTreeNode*, bool& allow) { allow = allowEdit; };

    allowEdit = false;
    EXPECT_FALSE(a->EditText());
    EXPECT_FALSE(tree->IsEditing());
    allowEdit = true;
    // Read-only refuses the edit even though the handler would allow it.
    tree->SetReadOnly(true);
    EXPECT_FALSE(a->EditText());
}

TEST_F(TreeViewTest, NodesSurviveANewWindow)
{
    int deletions = 0;
    int expanding = 0;
    // Moving the nodes to a new window removes the old window's items; that must not be reported
    // as deletions, since handlers free the nodes' data there.
    tree->OnDeletion = [&](TObject*, TTreeNode*) { ++deletions; };
    tree->SetIndent(27);
    TTreeNode* a = Items()->Add(nullptr, "A");
    TTreeNode* a1 = Items()->AddChild(a, "A1");
    Items()->AddChild(a1, "A1x");
    TTreeNode* b = Items()->Add(nullptr, "B");
    Items()->AddChild(b, "B1");
    TTreeNode* c = Items()->Add(nullptr, "C");
    c->SetHasChildren(true);
    a->Expand(false);
    tree->SetSelected(a1);
    tree->SetDropTarget(b);
    // Enough rows to scroll, the view scrolled down to one of them.
    TTreeNode* top = nullptr;
    for (int i = 0; i < 30; ++i)
    {
        TTreeNode* n = Items()->AddChild(c, ("C" + std::to_string(i)).c_str());
        // Remembers C12, far enough down that the view has to scroll to bring it to the top.
        if (i == 12)
            top = n;
    }
    c->Expand(false);
    tree->SetTopItem(top);
    EXPECT_EQ(tree->GetTopItem(), top);
    // Set only after the nodes above were opened, so it counts just the events raised while the
    // new window opens them again.
    tree->OnExpanding = [&](TObject*, TTreeNode*, bool&) { ++expanding; };
    const HWND old = tree->GetHandle();

    // Changing this property replaces the window. The handle differs afterwards, so the selection,
    // the open nodes, the scroll position and the indent all have to be carried over.
    tree->SetShowLines(false);
    ASSERT_NE(tree->GetHandle(), old);
    EXPECT_FALSE(GetWindowLongA(tree->GetHandle(), GWL_STYLE) & TVS_HASLINES);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(expanding, 0);
    EXPECT_EQ(WindowOrder().substr(0, 20), "A,A1,A1x,B,B1,C,C0,C");
    EXPECT_EQ(WindowOrder(), NodeOrder());
    // Six nodes made by name, A, A1, A1x, B, B1 and C, and the thirty below C.
    EXPECT_EQ(Items()->GetCount(), 36);
    EXPECT_EQ(tree->GetTopItem(), top);
    EXPECT_TRUE(c->GetExpanded());
    EXPECT_TRUE(a->GetExpanded());
    EXPECT_FALSE(a1->GetExpanded());
    EXPECT_FALSE(b->GetExpanded());
    EXPECT_EQ(tree->GetSelected(), a1);
    EXPECT_EQ(tree->GetDropTarget(), b);
    EXPECT_EQ(tree->GetIndent(), 27);
    // The items are new, so the lookup from item to node must have been filled again with the new
    // ids.
    EXPECT_EQ(Items()->GetNode(a1->GetItemId()), a1);
    // The new window's rows answer as the old ones did.
    const TRect r = top->DisplayRect(true);
    // The top item's row begins at the upper edge of the client area, so this checks the scrolling
    // by position as well.
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(tree->GetNodeAt(r.left + 2, (r.top + r.bottom) / 2), top);
    tree->OnDeletion = nullptr; // the counter goes before the tree
}

TEST_F(TreeViewTest, PropertiesBecomeTheWindowsStyles)
{
    using Setter = void (TTreeView::*)(bool);
    struct Case
    {
        const char* name;
        Setter set;
        bool value;
        // The window style bit to look at, and below it whether the bit must be there once the
        // property has the value. Some properties work the other way round: ReadOnly set to true
        // takes TVS_EDITLABELS away.
        DWORD style;
        bool present;
    };
    const Case cases[] = {
        {"ShowButtons", &TTreeView::SetShowButtons, false, TVS_HASBUTTONS, false},
        {"ShowLines", &TTreeView::SetShowLines, false, TVS_HASLINES, false},
        {"ShowRoot", &TTreeView::SetShowRoot, false, TVS_LINESATROOT, false},
        {"HideSelection", &TTreeView::SetHideSelection, false, TVS_SHOWSELALWAYS, true},
        {"ReadOnly", &TTreeView::SetReadOnly, true, TVS_EDITLABELS, false},
        {"RowSelect", &TTreeView::SetRowSelect, true, TVS_FULLROWSELECT, true},
        {"HotTrack", &TTreeView::SetHotTrack, true, TVS_TRACKSELECT, true},
        {"ToolTips", &TTreeView::SetToolTips, false, TVS_NOTOOLTIPS, true},
        {"AutoExpand", &TTreeView::SetAutoExpand, true, TVS_SINGLEEXPAND, true},
    };
    // Each row sets its property and puts it back, so the next one starts from the defaults. The
    // handle is fetched anew each time because a property may replace the window.
    for (const Case& c : cases)
    {
        const bool before = (GetWindowLongA(tree->GetHandle(), GWL_STYLE) & c.style) != 0;
        // The bit must start out in the other state, or the check after the setter would prove
        // nothing.
        EXPECT_NE(before, c.present) << c.name;
        (tree->*c.set)(c.value);
        EXPECT_EQ((GetWindowLongA(tree->GetHandle(), GWL_STYLE) & c.style) != 0, c.present) << c.name;
        (tree->*c.set)(!c.value);
    }
    // The border is an extended style, kept in another window word than the styles of the table,
    // so it is checked apart.
    EXPECT_TRUE(GetWindowLongA(tree->GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    tree->SetBorderStyle(bsNone);
    EXPECT_FALSE(GetWindowLongA(tree->GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(TreeViewTest, NodesBuiltBeforeTheWindowGoIntoIt)
{
    // It has an owner but no parent yet, so it has no window, and the nodes must hold the open
    // state and the selection themselves.
    auto* later = new TTreeView(form.get());
    TTreeNode* a = later->GetItems()->Add(nullptr, "A");
    TTreeNode* a1 = later->GetItems()->AddChild(a, "A1");
    later->GetItems()->Add(nullptr, "B");
    a->Expand(false);
    later->SetSelected(a1);
    EXPECT_FALSE(later->HandleAllocated());
    EXPECT_TRUE(a->GetExpanded());
    EXPECT_EQ(later->GetSelected(), a1);
    // An item id is given by the window, so it is null until there is one.
    EXPECT_EQ(a1->GetItemId(), nullptr);

    later->SetParent(form.get());
    // Now the window is made and the waiting nodes become items, with their ids, the open state
    // and the selection.
    later->HandleNeeded();
    ASSERT_NE(a1->GetItemId(), nullptr);
    EXPECT_EQ(later->GetItems()->GetNode(a1->GetItemId()), a1);
    EXPECT_TRUE(SendMessageA(later->GetHandle(), TVM_GETITEMSTATE, WPARAM(a->GetItemId()), TVIS_EXPANDED) &
                TVIS_EXPANDED);
    EXPECT_EQ(later->GetSelected(), a1);
}

TEST_F(TreeViewTest, AutomaticDragStartsOnlyWhenThePointerMoves)
{
    tree->SetDragMode(dmAutomatic);
    TTreeNode* a = Items()->Add(nullptr, "Alpha");
    Items()->Add(nullptr, "Beta");
    int starts = 0;
    tree->OnStartDrag = [&](TObject*, TObject*&) { ++starts; };
    const TRect r = a->DisplayRect(true);
    const POINT p = ToHost(r.left + 4, (r.top + r.bottom) / 2);
    Press(p.x, p.y);
    Pump();
    // The press alone selects the node but does not drag, so a plain click keeps its meaning even
    // with dmAutomatic.
    EXPECT_FALSE(tree->Dragging());
    EXPECT_EQ(tree->GetSelected(), a);
    // Thirty pixels down is well beyond a small slip of the hand. OnStartDrag must come once,
    // although a second move follows.
    Move(p.x + 2, p.y + 30);
    Pump();
    Move(p.x + 3, p.y + 34);
    Pump();
    EXPECT_TRUE(tree->Dragging());
    EXPECT_EQ(starts, 1);
    Release(p.x + 3, p.y + 34);
    Pump();
    EXPECT_FALSE(tree->Dragging());

    // A press and release in place only selects.
    const TRect rb = Items()->GetItem(1)->DisplayRect(true);
    ClickTree(rb.left + 4, (rb.top + rb.bottom) / 2);
    EXPECT_FALSE(tree->Dragging());
    EXPECT_EQ(starts, 1);
}

TEST_F(TreeViewTest, DraggedOntoANodeItBecomesTheDropTarget)
{
    // A second tree drags automatically; this one marks the node under the pointer as the target.
    auto* source = new TTreeView(form.get());
    source->SetBounds(250, 10, 120, 100);
    source->SetParent(form.get());
    source->SetDragMode(dmAutomatic);
    TTreeNode* moved = source->GetItems()->Add(nullptr, "Moved");
    Items()->Add(nullptr, "Alpha");
    TTreeNode* beta = Items()->Add(nullptr, "Beta");
    TObject* droppedFrom = nullptr;
    TTreeNode* droppedOn = nullptr;
    // Accepts only what comes from the source tree, and marks whichever node lies under the
    // pointer; over empty space GetNodeAt gives null, which clears the mark.
    tree->OnDragOver = [&](TObject*, TObject* src, int x, int y, TDragState, bool& accept)
    {
        accept = src == source;
        tree->SetDropTarget(tree->GetNodeAt(x, y));
    };
    tree->OnDragDrop = [&](TObject*, TObject* src, int x, int y)
    {
        droppedFrom = src;
        droppedOn = tree->GetNodeAt(x, y);
    };
    const TRect from = moved->DisplayRect(true);
    const TPoint s0 = source->GetClientOrigin();
    // ToHost works from the other tree's origin, so the point is worked out here from the source's
    // own.
    const POINT p{s0.x - kHostX + from.left + 4, s0.y - kHostY + (from.top + from.bottom) / 2};
    Press(p.x, p.y);
    Pump();
    // Starts the drag in the source before the pointer goes over to the other tree.
    Move(p.x, p.y + 12);
    Pump();
    EXPECT_TRUE(source->Dragging());
    const TRect to = beta->DisplayRect(true);
    const POINT q = ToHost(to.left + 4, (to.top + to.bottom) / 2);
    // With the button still down, the pointer is now over the other tree, whose OnDragOver marks
    // Beta.
    Move(q.x, q.y);
    Pump();
    EXPECT_EQ(tree->GetDropTarget(), beta);
    Release(q.x, q.y);
    Pump();
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(droppedFrom, source);
    EXPECT_EQ(droppedOn, beta);
    // Both handlers refer to locals of this test, which are gone before the tree is destroyed.
    tree->OnDragOver = nullptr;
    tree->OnDragDrop = nullptr;
}

TEST_F(TreeViewTest, ScreenshotOfASmallTreeWithImages)
{
    auto images = MakeImages();
    tree->SetImages(images.get());
    // Keeps the selection drawn while the tree has no focus, as here, where nothing has given it
    // any.
    tree->SetHideSelection(false);
    TTreeNode* pictures = Items()->Add(nullptr, "Pictures");
    pictures->SetImageIndex(0);
    pictures->SetSelectedIndex(0);
    TTreeNode* holiday = Items()->AddChild(pictures, "Holiday");
    holiday->SetImageIndex(1);
    // The image shown while the node is selected. Holiday is green otherwise, so yellow at its
    // icon proves that this index was used.
    holiday->SetSelectedIndex(3);
    TTreeNode* closed = Items()->AddChild(pictures, "Family");
    closed->SetImageIndex(1);
    closed->SetHasChildren(true);
    // Images may come from the handler instead.
    tree->OnGetImageIndex = [](TObject*, TTreeNode* node)
    {
        // Albums gets no index when it is added, so its blue icon can come only from here.
        if (node->GetText() == AnsiString("Albums"))
            node->SetImageIndex(2);
    };
    Items()->Add(nullptr, "Albums");
    pictures->Expand(false);
    tree->SetSelected(holiday);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "treeview");
    auto colourAt = [&](TTreeNode* node)
    {
        const TRect label = node->DisplayRect(true);
        // Ten pixels left of the label is well inside the coloured square of the 16 pixel icon,
        // clear of its margin.
        const POINT p = ToHost(label.left - 10, (label.top + label.bottom) / 2);
        return PixelAt(shot, p.x, p.y);
    };
    // Pixels read as 0xRRGGBB, so this is red, the first image.
    EXPECT_EQ(colourAt(pictures), 0xFF0000u);
    EXPECT_EQ(colourAt(holiday), 0xFFFF00u); // the selected image
    EXPECT_EQ(colourAt(closed), 0x00FF00u);
    // Item 3 in tree order is Albums, after Pictures, Holiday and Family.
    EXPECT_EQ(colourAt(Items()->GetItem(3)), 0x0000FFu);
    tree->SetImages(nullptr);
}

} // namespace
