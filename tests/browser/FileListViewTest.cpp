// The file list view on the headless display, over folders the tests make: what each type filter
// lets in, the order of every sort criterion both ways, thumbnails made one per tick in the shown
// order and like ImageMagick's, columns hidden and shown again, the header's arrow and clicks,
// and the album behind the additions (paths compared exactly).
#include "DescriptION.h"
#include "FileListTestSupport.h"
#include "OracleTools.h"
#include "Png.h"
#include "Thumbnail.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

using browsertest::Quote;
using browsertest::RunOk;

namespace
{

const char* const kConvert = "convert-im6.q16";

// The folders, made once: "kinds" holds an item of every kind the filter tells apart, "sort" items
// whose values put them in a different order under each criterion.
struct Trees
{
    std::string kinds;
    std::string sort;
    bool made = false;
};

const Trees& GetTrees()
{
    static const Trees trees = []
    {
        Trees t;
        t.kinds = testenv::MakeScratchDir("kinds");
        t.sort = testenv::MakeScratchDir("sort");
        if (!testenv::MissingTool({kConvert, "exiftool"}).empty())
            return t;
        const std::string c = std::string(kConvert) + " ";
        const std::string& k = t.kinds;
        const std::string& s = t.sort;
        t.made =
            RunOk(c + "-size 640x480 gradient:red-blue " + Quote(k + "photo.jpg")) &&
            RunOk("exiftool -q -m -overwrite_original -Make=Canon " + Quote(k + "photo.jpg")) &&
            RunOk(c + "-size 50x40 xc:green " + Quote(k + "plain.png")) &&
            RunOk(c + "-size 30x20 xc:blue -type truecolor " + Quote("BMP3:" + k + "pic.bmp")) &&
            RunOk(c + "-size 32x16 pattern:checkerboard -type bilevel " + Quote(k + "mono.tif")) &&
            RunOk(c + "-size 8x8 xc:yellow " + Quote(k + ".hidden.png")) &&
            RunOk(c + "-size 9x9 xc:red " + Quote(k + "a:b.png")) &&
            RunOk(c + "-size 7x7 xc:white " + Quote(k + "gr\xc3\xbcn.png")) &&
            testenv::WriteFile(k + "notes.txt", "text\n") && testenv::WriteFile(k + ".hidden", "dot") &&
            testenv::WriteFile(k + "zero.bin", "") && mkdir((k + "sub").c_str(), 0755) == 0 &&
            mkdir((k + ".dotdir").c_str(), 0755) == 0 &&
            // The sort tree: widths 30 10 20 40, heights 10 40 21 5, depths 32 1 8 24.
            RunOk(c + "-size 30x10 xc:red -alpha set " + Quote("PNG32:" + s + "a.png")) &&
            RunOk(c + "-size 10x40 pattern:checkerboard -type bilevel " + Quote("BMP3:" + s + "b.bmp")) &&
            RunOk(c + "-size 20x21 plasma:fractal -colors 200 " + Quote(s + "c.gif")) &&
            RunOk(c + "-size 40x5 plasma:fractal -type truecolor " + Quote(s + "d.tif")) &&
            testenv::WriteFile(s + "e.txt", std::string(5000, 't')) && mkdir((s + "m1").c_str(), 0755) == 0 &&
            mkdir((s + "m2").c_str(), 0755) == 0 && mkdir((s + "up").c_str(), 0755) == 0 &&
            RunOk("touch -d '2021-05-01 10:00' " + Quote(s + "a.png")) &&
            RunOk("touch -d '2020-01-01 10:00' " + Quote(s + "b.bmp")) &&
            RunOk("touch -d '2022-03-01 10:00' " + Quote(s + "c.gif")) &&
            RunOk("touch -d '2019-07-01 10:00' " + Quote(s + "d.tif")) &&
            RunOk("touch -d '2023-01-01 10:00' " + Quote(s + "e.txt"));
        return t;
    }();
    return trees;
}

// The folder "up" of the sort tree is listed as "..", as a parent entry would be.
class UpDesc : public FileDesc
{
  public:
    using FileDesc::FileDesc;
    void ReadInfo() override
    {
        FileDesc::ReadInfo();
        if (std::strcmp(GetName().GetData(), "up") == 0)
            SetName("..");
    }
};
FileDescBase* NewUpDesc(HDC dc, PCIDLIST_ABSOLUTE parent, PCUITEMID_CHILD item)
{
    return new UpDesc(dc, parent, item);
}

std::set<std::string> AsSet(const std::vector<std::string>& v)
{
    return {v.begin(), v.end()};
}

std::string NoSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

class FileListViewTest : public browsertest::ViewFixture
{
  protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        REQUIRE_TOOLS(kConvert, "exiftool");
        ASSERT_TRUE(GetTrees().made) << "the fixture folders could not be made";
    }
};

} // namespace

TEST_F(FileListViewTest, TypeFiltersLetInTheirKindsOfItem)
{
    TFileListView* view = MakeView(0, 0, 600, 400);
    view->SetViewStyle(vsReport);
    const std::set<std::string> pictures{"photo.jpg", "plain.png", "pic.bmp",
                                         "mono.tif",  "a:b.png",   "gr\xc3\xbcn.png"};
    auto With = [&](std::set<std::string> base, std::initializer_list<const char*> more)
    {
        for (const char* m : more)
            base.insert(m);
        return base;
    };
    const struct
    {
        int filter;
        std::set<std::string> names;
    } cases[] = {
        {15, With(pictures, {".hidden.png", "notes.txt", ".hidden", "zero.bin", "sub", ".dotdir"})},
        {65535, With(pictures, {".hidden.png", "notes.txt", ".hidden", "zero.bin", "sub", ".dotdir"})},
        {7, With(pictures, {".hidden.png", "sub", ".dotdir"})},
        {6, With(pictures, {".hidden.png"})},
        {2, pictures},
        {9, {"notes.txt", "zero.bin", "sub"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter);
        view->SetTypeFilter(c.filter);
        view->SetPath(GetTrees().kinds.c_str());
        EXPECT_EQ(AsSet(Shown(view)), c.names);
        EXPECT_EQ(view->GetItems()->GetCount(), int(c.names.size()));
    }
    // After the listing the path is the folder's own, without its separator.
    EXPECT_EQ(std::string(view->GetPath().c_str()), NoSlash(GetTrees().kinds));
    // The first item is selected and focused.
    ASSERT_NE(view->GetSelected(), nullptr);
    EXPECT_EQ(view->GetSelected(), view->GetItems()->GetItem(0));
    EXPECT_TRUE(view->GetItems()->GetItem(0)->GetFocused());
}

TEST_F(FileListViewTest, EveryCriterionSortsBothWaysWithFoldersAndDotDotInTheirPlaces)
{
    DescriptION store;
    DescriptION::SetInstance(&store);
    const std::string& s = GetTrees().sort;
    ASSERT_TRUE(store.SetDescription(GString((s + "a.png").c_str()), "zeta"));
    ASSERT_TRUE(store.SetDescription(GString((s + "b.bmp").c_str()), "alpha"));
    ASSERT_TRUE(store.SetDescription(GString((s + "c.gif").c_str()), "Gamma"));
    ASSERT_TRUE(store.SetDescription(GString((s + "d.tif").c_str()), "beta"));
    // The store keeps the folder it loaded: the file itself is not listed here.
    std::remove((s + DescriptION::FileName()).c_str());
    TFileListView* view = MakeView(0, 0, 600, 400, NewUpDesc);
    view->SetViewStyle(vsReport);
    view->SetTypeFilter(1 | 2 | 8);
    view->SetPath(s.c_str());
    DescriptION::SetInstance(nullptr);
    ASSERT_EQ(view->GetItems()->GetCount(), 8);
    // The files in ascending order under each criterion (names, sizes, type names, media texts,
    // dates, picture values, descriptions); "e.txt" has no picture and no description.
    struct stat st
    {
    };
    std::vector<std::pair<off_t, std::string>> bySize;
    for (const char* f : {"a.png", "b.bmp", "c.gif", "d.tif", "e.txt"})
        if (stat((s + f).c_str(), &st) == 0)
            bySize.push_back({st.st_size, f});
    std::sort(bySize.begin(), bySize.end());
    std::vector<std::string> sizeOrder;
    for (const auto& p : bySize)
        sizeOrder.push_back(p.second);
    const struct
    {
        GFileSortCriterion criterion;
        std::vector<std::string> files;
    } table[] = {
        {scrName, {"a.png", "b.bmp", "c.gif", "d.tif", "e.txt"}},
        {scrFileSize, sizeOrder},
        // "Bitmap image" < "GIF image" < "PNG image" < "Text Document" < "TIFF image"
        {scrType, {"b.bmp", "c.gif", "a.png", "e.txt", "d.tif"}},
        {scrDate, {"d.tif", "b.bmp", "a.png", "c.gif", "e.txt"}},
        // "" < "10x40…" < "20x21…" < "30x10…" < "40x5…"
        {scrMedia, {"e.txt", "b.bmp", "c.gif", "a.png", "d.tif"}},
        {scrImgWidth, {"e.txt", "b.bmp", "c.gif", "a.png", "d.tif"}},
        {scrImgHeigth, {"e.txt", "d.tif", "a.png", "c.gif", "b.bmp"}},
        {scrImgSize, {"e.txt", "d.tif", "a.png", "b.bmp", "c.gif"}},
        {scrImgBPP, {"e.txt", "b.bmp", "c.gif", "d.tif", "a.png"}},
        {scrDesc, {"e.txt", "b.bmp", "d.tif", "c.gif", "a.png"}},
    };
    const std::set<std::string> folders{"m1", "m2"};
    for (const auto& row : table)
        for (bool descending : {false, true})
        {
            SCOPED_TRACE(std::to_string(int(row.criterion)) + (descending ? " descending" : " ascending"));
            view->SetSortForward(descending);
            view->SetSortCat(row.criterion);
            const std::vector<std::string> shown = Shown(view);
            ASSERT_EQ(shown.size(), 8u);
            EXPECT_EQ(shown[0], "..");
            std::vector<std::string> files = row.files;
            if (descending)
                std::reverse(files.begin(), files.end());
            // Ascending: folders, then files; descending: files, then folders.
            const size_t filesAt = descending ? 1 : 3;
            const size_t foldersAt = descending ? 6 : 1;
            EXPECT_EQ(
                std::vector<std::string>(shown.begin() + long(filesAt), shown.begin() + long(filesAt) + 5),
                files);
            EXPECT_EQ(AsSet({shown[foldersAt], shown[foldersAt + 1]}), folders);
            if (row.criterion == scrName)
                EXPECT_EQ(shown[foldersAt], descending ? "m2" : "m1");
        }
    // No criterion: only the fixed rules.
    view->SetSortForward(false);
    view->SetSortCat(scrNone);
    const std::vector<std::string> shown = Shown(view);
    EXPECT_EQ(shown[0], "..");
    EXPECT_EQ(AsSet({shown[1], shown[2]}), folders);
}

TEST_F(FileListViewTest, ThumbnailsComeOnePerTickInTheShownOrderAndLookLikeImageMagicks)
{
    TFileListView* view = MakeView(0, 0, 800, 500);
    view->SetTypeFilter(2);
    view->SetSortForward(false);
    view->SetSortCat(scrName);
    view->SetThumbnailView(true);
    view->SetPath(GetTrees().kinds.c_str());
    const std::vector<std::string> order = Shown(view);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_TRUE(view->ThumbnailsRunning());
    std::vector<std::string> made;
    auto Made = [&]
    {
        std::vector<std::string> out;
        for (int i = 0; i < view->GetItems()->GetCount(); ++i)
            if (TFileListView::DescOf(view->GetItems()->GetItem(i))->GetThumbnailPixels())
                out.push_back(order[size_t(i)]);
        return out;
    };
    EXPECT_TRUE(Made().empty()); // nothing is decoded while listing
    for (size_t tick = 1; tick <= order.size(); ++tick)
    {
        Tick(10); // the system timer's shortest interval: 5 ms become 10
        EXPECT_EQ(Made(), std::vector<std::string>(order.begin(), order.begin() + long(tick)));
    }
    Tick(10);
    EXPECT_FALSE(view->ThumbnailsRunning());
    // Each thumbnail as ImageMagick makes one of the same size.
    for (int i = 0; i < view->GetItems()->GetCount(); ++i)
    {
        const FileDescBase* d = TFileListView::DescOf(view->GetItems()->GetItem(i));
        SCOPED_TRACE(order[size_t(i)]);
        const int w = d->GetThumbnailWidth();
        const int h = d->GetThumbnailHeight();
        ASSERT_GT(w, 0);
        const std::string ppm = testenv::RunCommand(
            std::string(kConvert) + " " + Quote(GetTrees().kinds + order[size_t(i)]) + " -thumbnail " +
            std::to_string(w) + "x" + std::to_string(h) + "! -depth 8 ppm:-");
        int pw = 0, ph = 0, max = 0, offset = 0;
        ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &pw, &ph, &max, &offset), 3);
        ASSERT_EQ(pw, w);
        ASSERT_EQ(ph, h);
        const auto* rgb = reinterpret_cast<const unsigned char*>(ppm.data() + offset + 1);
        double sum = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const unsigned char* p = d->GetThumbnailPixels() + 4 * (y * view->GetThumbWidth() + x);
                const unsigned char* q = rgb + 3 * (y * w + x);
                sum += std::abs(p[2] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[0] - q[2]);
            }
        EXPECT_LT(sum / (3.0 * w * h), 6.0);
    }
    // The cells are as large as the thumbnails ask, with or without the media strip.
    const int withMedia = int(HIWORD(SendMessageA(view->GetHandle(), LVM_GETITEMSPACING, 0, 0)));
    EXPECT_EQ(withMedia, 68 + 8 + 36 + 12);
    EXPECT_EQ(int(LOWORD(SendMessageA(view->GetHandle(), LVM_GETITEMSPACING, 0, 0))), 84 + 8 + 22);
    const TRect cellWith = view->GetItems()->GetItem(0)->DisplayRect(drIcon);
    view->SetShowMedia(false);
    EXPECT_EQ(int(HIWORD(SendMessageA(view->GetHandle(), LVM_GETITEMSPACING, 0, 0))), withMedia - 12);
    const TRect cellWithout = view->GetItems()->GetItem(0)->DisplayRect(drIcon);
    EXPECT_EQ(cellWith.Height() - cellWithout.Height(), 12);
    // Back out of thumbnail mode: the system's spacing and the window colour.
    view->SetThumbnailView(false);
    EXPECT_EQ(COLORREF(SendMessageA(view->GetHandle(), LVM_GETBKCOLOR, 0, 0)), GetSysColor(COLOR_WINDOW));
}

TEST_F(FileListViewTest, AHiddenColumnShownAgainKeepsItsWidthAndTextsFollowTheShownColumns)
{
    TFileListView* view = MakeView(0, 0, 880, 400);
    view->SetViewStyle(vsReport);
    view->SetTypeFilter(2);
    view->SetPath(GetTrees().kinds.c_str());
    HWND h = view->GetHandle();
    ASSERT_EQ(view->GetColumns()->GetCount(), 6);
    const std::vector<std::string> dates = Shown(view, 3);
    const std::vector<std::string> types = Shown(view, 2);
    EXPECT_NE(dates, types);
    EXPECT_EQ(std::count(types.begin(), types.end(), "JPEG image"), 1);
    // The user drags the type column to 150, then hides it.
    SendMessageA(h, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(150, 0));
    view->SetCVisible_Type(false);
    EXPECT_EQ(view->GetColumns()->GetCount(), 5);
    EXPECT_EQ(view->GetCW_Type(), 150);
    EXPECT_EQ(view->ColumnKindAt(2), TFileListView::ckDate);
    // The third column now shows the dates.
    EXPECT_EQ(Shown(view, 2), dates);
    view->SetCVisible_Type(true);
    ASSERT_EQ(view->GetColumns()->GetCount(), 6);
    EXPECT_EQ(SendMessageA(h, LVM_GETCOLUMNWIDTH, 2, 0), 150);
    EXPECT_EQ(Shown(view, 2), types);
    EXPECT_EQ(Shown(view, 3), dates);
    // The name column cannot be hidden.
    view->SetColumnVisible(TFileListView::ckName, false);
    EXPECT_EQ(view->GetColumns()->GetCount(), 6);
}

TEST_F(FileListViewTest, TheHeaderArrowFollowsTheSortAndHeaderClicksSort)
{
    TFileListView* view = MakeView(0, 0, 880, 400);
    view->SetViewStyle(vsReport);
    view->SetTypeFilter(1 | 2 | 8);
    view->SetPath(GetTrees().sort.c_str());
    HWND header = reinterpret_cast<HWND>(SendMessageA(view->GetHandle(), LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    int changes = 0;
    view->OnSortChange = [&](TObject* sender)
    {
        EXPECT_EQ(sender, view);
        ++changes;
    };
    // Which header item shows a bitmap, and which one.
    auto Arrow = [&](int position) -> HBITMAP
    {
        HDITEMA item{};
        item.mask = HDI_FORMAT | HDI_BITMAP;
        SendMessageA(header, HDM_GETITEMA, WPARAM(position), reinterpret_cast<LPARAM>(&item));
        return (item.fmt & HDF_BITMAP) ? item.hbm : nullptr;
    };
    auto ArrowPositions = [&]
    {
        std::vector<int> out;
        for (int i = 0; i < view->GetColumns()->GetCount(); ++i)
            if (Arrow(i))
                out.push_back(i);
        return out;
    };
    EXPECT_TRUE(ArrowPositions().empty()); // no criterion, no arrow
    view->SetSortCat(scrFileSize);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ArrowPositions(), std::vector<int>{1});
    const HBITMAP down = Arrow(1); // SortForward: descending
    view->SetSortForward(false);
    EXPECT_EQ(ArrowPositions(), std::vector<int>{1});
    EXPECT_NE(Arrow(1), down);
    // A criterion without a column shows none.
    view->SetSortCat(scrImgBPP);
    EXPECT_TRUE(ArrowPositions().empty());

    // Hide the size column, click the type column's header: sorted by type, the arrow there.
    view->SetCVisible_Size(false);
    RECT typeRect{};
    ASSERT_TRUE(SendMessageA(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&typeRect)));
    const int clicksBefore = changes;
    ClickAt(header, (typeRect.left + typeRect.right) / 2, (typeRect.top + typeRect.bottom) / 2);
    EXPECT_EQ(view->GetSortCat(), scrType);
    EXPECT_FALSE(view->GetSortForward()); // another column keeps the direction
    EXPECT_EQ(changes, clicksBefore + 1);
    EXPECT_EQ(ArrowPositions(), std::vector<int>{1});
    const std::vector<std::string> ascending = Shown(view);
    // The same column again reverses the way.
    ClickAt(header, (typeRect.left + typeRect.right) / 2, (typeRect.top + typeRect.bottom) / 2);
    EXPECT_EQ(view->GetSortCat(), scrType);
    EXPECT_TRUE(view->GetSortForward());
    EXPECT_EQ(Arrow(1), down);
    const std::vector<std::string> descending = Shown(view);
    // Files first now, the last one ascending in front; the folders last.
    EXPECT_EQ(descending.front(), ascending.back());
    EXPECT_EQ(AsSet({descending.end() - 3, descending.end()}), (std::set<std::string>{"m1", "m2", "up"}));
    // Another style keeps the arrow.
    view->SetViewStyle(vsList);
    view->SetViewStyle(vsReport);
    EXPECT_EQ(ArrowPositions(), std::vector<int>{1});
}

TEST_F(FileListViewTest, AdditionsGoThroughTheAlbumWhosePathsAreComparedExactly)
{
    TFileListView* view = MakeView(0, 0, 600, 300);
    view->SetViewStyle(vsReport);
    view->SetTypeFilter(2);
    const std::string dir = testenv::MakeScratchDir("adds");
    ASSERT_TRUE(RunOk(std::string(kConvert) + " -size 8x8 xc:red " + Quote(dir + "pic.png")));
    ASSERT_TRUE(RunOk(std::string(kConvert) + " -size 8x8 xc:blue " + Quote(dir + "PIC.png")));
    ASSERT_TRUE(testenv::WriteFile(dir + "text.txt", "x"));
    const AnsiString pic((dir + "pic.png").c_str());
    TListItem* first = view->AddFile(pic);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(view->ThumbnailsRunning());
    EXPECT_EQ(view->AddFile(pic), nullptr); // the same path again
    // A path that differs only in case names another file: it is added.
    EXPECT_NE(view->AddFile((dir + "PIC.png").c_str()), nullptr);
    // Filtered out, or gone: none, but the album keeps the path.
    EXPECT_EQ(view->AddFile((dir + "text.txt").c_str()), nullptr);
    EXPECT_EQ(view->AddFile((dir + "gone.png").c_str()), nullptr);
    EXPECT_TRUE(view->GetAlbum().Contains(GString((dir + "gone.png").c_str())));
    EXPECT_TRUE(view->GetAlbum().Contains(GString((dir + "text.txt").c_str())));
    EXPECT_EQ(view->GetItems()->GetCount(), 2);
    // A name that cannot stand in an album file is refused.
    EXPECT_EQ(view->AddFile((dir + "a\"b.png").c_str()), nullptr);
    EXPECT_FALSE(view->GetAlbum().Contains(GString((dir + "a\"b.png").c_str())));
    // AddFileIfShown: the album takes only what is listed.
    view->ClearAll();
    EXPECT_EQ(view->GetAlbum().GetCount(), 0);
    EXPECT_EQ(view->AddFileIfShown((dir + "text.txt").c_str()), nullptr);
    EXPECT_FALSE(view->GetAlbum().Contains(GString((dir + "text.txt").c_str())));
    EXPECT_NE(view->AddFileIfShown(pic), nullptr);
    EXPECT_TRUE(view->GetAlbum().Contains(GString(pic.c_str())));
    // AddPictureFile: true for a picture and for a path already there or gone; false for others.
    view->ClearAll();
    EXPECT_FALSE(view->AddPictureFile((dir + "text.txt").c_str()));
    EXPECT_TRUE(view->AddPictureFile(pic));
    EXPECT_TRUE(view->AddPictureFile(pic));
    EXPECT_TRUE(view->AddPictureFile((dir + "gone.png").c_str()));
    EXPECT_EQ(view->GetItems()->GetCount(), 1);
    EXPECT_EQ(view->GetAlbum().GetCount(), 1);
    // RemoveItem takes the path out of the album as well; DeleteItem leaves it.
    EXPECT_NE(view->AddFile((dir + "PIC.png").c_str()), nullptr);
    view->RemoveItem(view->GetItems()->GetItem(0));
    EXPECT_EQ(view->GetAlbum().GetCount(), 1);
    view->DeleteItem(view->GetItems()->GetItem(0));
    EXPECT_EQ(view->GetItems()->GetCount(), 0);
    EXPECT_EQ(view->GetAlbum().GetCount(), 1);
    // Without a factory nothing is listed and AddPictureFile says no.
    view->ClearAll();
    view->CreateDesc = nullptr;
    EXPECT_FALSE(view->AddPictureFile(pic));
    EXPECT_EQ(view->AddFile(pic), nullptr);
    EXPECT_EQ(view->GetItems()->GetCount(), 0);
}

TEST_F(FileListViewTest, PathWritesAndTheAlbumMode)
{
    TFileListView* view = MakeView(0, 0, 600, 300);
    view->SetViewStyle(vsReport);
    view->SetTypeFilter(2);
    view->SetPath(GetTrees().kinds.c_str());
    const int count = view->GetItems()->GetCount();
    ASSERT_EQ(count, 6);
    // An empty path changes nothing; the same path lists again (a new picture shows).
    view->SetPath("");
    EXPECT_EQ(view->GetItems()->GetCount(), count);
    const std::string extra = GetTrees().kinds + "extra.png";
    ASSERT_TRUE(RunOk(std::string(kConvert) + " -size 4x4 xc:red " + Quote(extra)));
    view->SetPath(view->GetPath());
    EXPECT_EQ(view->GetItems()->GetCount(), count + 1);
    std::remove(extra.c_str());
    // A path the shell cannot parse leaves the items.
    view->SetPath("/no/such/folder");
    EXPECT_EQ(view->GetItems()->GetCount(), count + 1);
    EXPECT_EQ(std::string(view->GetPath().c_str()), "/no/such/folder/");
    // An empty folder: no items, nothing selected.
    view->SetPath(testenv::MakeScratchDir("empty").c_str());
    EXPECT_EQ(view->GetItems()->GetCount(), 0);
    EXPECT_EQ(view->GetSelected(), nullptr);
    // The album mode lists the album's paths that exist; back to the folder.
    view->GetAlbum().Add(GString((GetTrees().kinds + "photo.jpg").c_str()));
    view->GetAlbum().Add(GString((GetTrees().kinds + "a:b.png").c_str()));
    view->GetAlbum().Add(GString((GetTrees().kinds + "vanished.png").c_str()));
    view->SetUseAlbum(true);
    EXPECT_EQ(AsSet(Shown(view)), (std::set<std::string>{"photo.jpg", "a:b.png"}));
    view->SetUseAlbum(false);
    EXPECT_EQ(view->GetItems()->GetCount(), 0);
}

TEST_F(FileListViewTest, BulkAdditionsAreSortedOnceAtTheEnd)
{
    TFileListView* view = MakeView(0, 0, 600, 300);
    view->SetViewStyle(vsReport);
    view->SetSortForward(false);
    view->SetSortCat(scrName);
    view->BeginUpdate();
    for (const char* name : {"photo.jpg", "mono.tif", "a:b.png", "plain.png"})
        view->AddFile((GetTrees().kinds + name).c_str());
    EXPECT_EQ(Shown(view), (std::vector<std::string>{"photo.jpg", "mono.tif", "a:b.png", "plain.png"}));
    view->EndUpdate(true);
    EXPECT_EQ(Shown(view), (std::vector<std::string>{"a:b.png", "mono.tif", "photo.jpg", "plain.png"}));
    // The info tip is the description's.
    AnsiString tip;
    view->OnInfoTip(view, view->GetItems()->GetItem(2), tip);
    EXPECT_EQ(std::string(tip.c_str()).rfind("photo.jpg", 0), 0u);
    EXPECT_NE(std::string(tip.c_str()).find("640x480"), std::string::npos);
}

TEST_F(FileListViewTest, ThumbnailAndReportViewsAsTheyAreDrawn)
{
    TFileListView* thumbs = MakeView(0, 0, 560, 300);
    thumbs->SetTypeFilter(15);
    thumbs->SetSortForward(false);
    thumbs->SetSortCat(scrName);
    thumbs->SetThumbnailView(true);
    thumbs->SetPath(GetTrees().kinds.c_str());
    for (int i = 0; i < 20; ++i)
        Tick(10);
    TFileListView* report = MakeView(0, 305, 880, 290);
    report->SetViewStyle(vsReport);
    report->SetTypeFilter(15);
    report->SetSortForward(true);
    report->SetSortCat(scrFileSize);
    report->SetPath(GetTrees().kinds.c_str());
    SetFocus(thumbs->GetHandle());
    Pump();
    UpdateWindow(m_host);
    Pump();
    const raster::OwnedSurface shot = win32::ReadWindowPixels(m_host);
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        display::SavePng(shot, std::string(dir) + "/file-list-views.png", display::PngAlpha::Opaque);
    auto At = [&](HWND window, int x, int y)
    {
        const POINT p = ToHost(window, x, y);
        return shot.Row(p.y)[p.x] & 0xFFFFFFu;
    };
    auto Rgb = [](COLORREF c)
    { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); };
    // Behind the items: the workspace colour. The selected first item ("..." or the first name) of
    // the focused view has the highlight behind its label; a picture further on has the picture
    // colour behind its label and its thumbnail in its cell.
    RECT client{};
    ::GetClientRect(thumbs->GetHandle(), &client);
    EXPECT_EQ(At(thumbs->GetHandle(), client.right - 4, client.bottom - 4),
              Rgb(GetSysColor(COLOR_APPWORKSPACE)));
    TListItem* first = thumbs->GetItems()->GetItem(0);
    const TRect firstLabel = first->DisplayRect(drLabel);
    EXPECT_EQ(At(thumbs->GetHandle(), firstLabel.left + 2, firstLabel.bottom - 3),
              Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    bool seen = false;
    for (int i = 1; i < thumbs->GetItems()->GetCount(); ++i)
    {
        TListItem* item = thumbs->GetItems()->GetItem(i);
        if (std::strcmp(TFileListView::DescOf(item)->GetName().GetData(), "a:b.png") != 0)
            continue;
        seen = true;
        const TRect label = item->DisplayRect(drLabel);
        ASSERT_LT(label.bottom, client.bottom);
        EXPECT_EQ(At(thumbs->GetHandle(), label.left + 2, label.bottom - 3), Rgb(kPictureItemColor));
        // The red 9 x 9 picture in the middle of its cell, below the media strip.
        const TRect cell = item->DisplayRect(drIcon);
        const uint32_t middle =
            At(thumbs->GetHandle(), (cell.left + cell.right) / 2, (cell.top + 12 + cell.bottom) / 2);
        EXPECT_GT((middle >> 16) & 0xFF, 200u);
        EXPECT_LT((middle >> 8) & 0xFF, 60u);
    }
    EXPECT_TRUE(seen);
    // The report view: picture items have the picture colour behind their names.
    for (int i = 0; i < report->GetItems()->GetCount(); ++i)
    {
        TListItem* item = report->GetItems()->GetItem(i);
        const TRect label = item->DisplayRect(drLabel);
        const uint32_t behind = At(report->GetHandle(), label.left + 1, label.top + 1);
        const bool picture = TFileListView::DescOf(item)->IsPicture();
        if (item->GetSelected())
            continue;
        EXPECT_EQ(behind == Rgb(kPictureItemColor), picture)
            << TFileListView::DescOf(item)->GetName().GetData();
    }
}
