// The layout's geometry against an independent script of its rules (layout_model.py): natural
// sizes, placing, fitting, the cells of the automatic arrangement, the placements, moving with
// the raster, the grips, the margin limit, the units, the style numbers and the print mapping's
// extents, on the file printer's A4 page at 300 and 600 dpi.
#include "LayoutPrinter.h"
#include "LayoutTestSupport.h"
#include "LayoutTextStyle.h"
#include "Picture.h"
#include "PixelMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Seventeen significant digits carry a double through text without loss, so the script computes
// with the same value as the layout. A whole number comes out bare and gets ".0" added: 10 becomes
// "10.0", while "1e+20", "inf" and "nan" are left alone because each holds one of the searched
// characters.
std::string Num(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    std::string s = text;
    // Whole numbers stay numbers the script reads as floats where the layout holds doubles.
    if (s.find_first_of(".en") == std::string::npos)
        s += ".0";
    return s;
}

// Answers are compared as text, so a double must be rounded the same way on both sides. Six
// decimals hide differences in the last bits that Num would show.
std::string Fixed(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// The edges go out as four words in the order left, top, right, bottom. Check compares word by
// word, so the order is part of the contract with the script.
std::vector<std::string> Rect(const RECT& r)
{
    return {std::to_string(r.left), std::to_string(r.top), std::to_string(r.right), std::to_string(r.bottom)};
}

// The leading space lets the result be appended straight to other arguments. The prefix goes
// before each key: with "c" the keys become cl, ct, cr and cb, which names the cell in the fit
// cases.
std::string RectArgs(const RECT& r, const std::string& prefix = "")
{
    return " " + prefix + "l=" + std::to_string(r.left) + " " + prefix + "t=" + std::to_string(r.top) + " " +
           prefix + "r=" + std::to_string(r.right) + " " + prefix + "b=" + std::to_string(r.bottom);
}

// The cases, each with the layout's answer, put to the script in one run.
class ScriptCheck
{
  public:
    // Names must be unique within a test and hold no spaces. A repeated name would replace the
    // earlier answer in m_ours while the words of both output lines gather under one key. That is
    // why the tests number their cases with a running n.
    void Add(const std::string& name, const std::string& op, const std::string& args,
             const std::vector<std::string>& ours)
    {
        m_lines += name + " " + op + " " + args + "\n";
        m_ours[name] = ours;
        m_order.push_back(name);
    }
    // Nothing is compared until this runs, so each test calls it last, after all its Add calls. An
    // ASSERT in here leaves only this function, not the test that called it.
    void Check()
    {
        const std::string dir = testenv::MakeScratchDir("model");
        ASSERT_TRUE(testenv::WriteFile(dir + "cases.txt", m_lines));
        int status = 0;
        const std::string out = testenv::RunCommand(std::string("python3 ") + ASSISTANT_TEST_DIR +
                                                        "/layout_model.py < " + dir + "cases.txt",
                                                    &status);
        // The output is shown on failure because without a clean exit there are no answers worth
        // comparing.
        ASSERT_EQ(status, 0) << out;
        std::map<std::string, std::vector<std::string>> theirs;
        std::istringstream in(out);
        // The first word of an output line is the case's name, the rest are its answer. A line
        // with a name but no values creates no entry, and so the case is reported as missing
        // below.
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream words(line);
            std::string name, word;
            words >> name;
            while (words >> word)
                theirs[name].push_back(word);
        }
        // Going by m_order reports the cases in the order they were added; the map would put
        // "place10" before "place2".
        for (const std::string& name : m_order)
        {
            // A missing answer ends the check, whereas a wrong one is only recorded, so a single
            // run shows every case that differs. Vectors of different length count as different
            // too.
            ASSERT_TRUE(theirs.count(name)) << name;
            EXPECT_EQ(m_ours[name], theirs[name]) << name;
        }
    }

  private:
    std::string m_lines;
    std::map<std::string, std::vector<std::string>> m_ours;
    std::vector<std::string> m_order;
};

// Each test calls the layout first, then hands the same input and the resulting numbers to a
// ScriptCheck. The items from FileItem stand alone and are not added to the layout, so they don't
// disturb its list of items.
class PrintLayoutModelTest : public layouttest::PrinterFixture
{
  protected:
    void SetUp() override { testenv::UsePixelMemory(); }

    // What the script needs of the layout's state.
    std::string State(const PrintLayout& layout) const
    {
        // The string is a snapshot of the settings at the moment of the call. Where the tested
        // method changes the settings, it has to be taken beforehand, as the margin cases do.
        const LayoutSettings& s = layout.Settings();
        const PrintLayout::PreviewPage& p = layout.GetPreviewPage();
        std::string a =
            "dpix=" + std::to_string(layout.GetDpiX()) + " dpiy=" + std::to_string(layout.GetDpiY()) +
            " pw=" + std::to_string(layout.GetPageWidth()) + " ph=" + std::to_string(layout.GetPageHeight());
        a += " bl=" + Num(s.borderLeft) + " bt=" + Num(s.borderTop) + " br=" + Num(s.borderRight) +
             " bb=" + Num(s.borderBottom) + " bu=" + std::to_string(s.borderUnit);
        // The header and footer heights are handed over as the layout measured them, so the script
        // takes them as given and does not check them.
        a += " hh=" + std::to_string(layout.HeaderBlockHeight()) +
             " fh=" + std::to_string(layout.FooterBlockHeight());
        a += " ol=" + std::to_string(s.orderLines) + " oc=" + std::to_string(s.orderColumns) +
             " oh=" + Num(s.orderHorz) + " ov=" + Num(s.orderVert) + " ou=" + std::to_string(s.orderUnit);
        a += " rw=" + Num(s.rasterWidth) + " rh=" + Num(s.rasterHeight) +
             " ru=" + std::to_string(s.rasterUnit) + " ra=" + std::to_string(s.rasterAlign ? 1 : 0);
        // Only the preview page's width and its offset are passed on; its height is not among the
        // script's inputs.
        a += " W=" + std::to_string(p.width) + " ox=" + std::to_string(p.left) +
             " oy=" + std::to_string(p.top);
        return a;
    }
    static std::string ItemArgs(const PrintImgDef& item)
    {
        // The item's rect is left out on purpose: the tested methods overwrite it, so a test that
        // needs the starting rect adds it with RectArgs.
        return " iw=" + std::to_string(item.info.width) + " ih=" + std::to_string(item.info.height) +
               " hres=" + Num(item.info.horizontalResolution) + " vres=" + Num(item.info.verticalResolution) +
               " keep=" + std::to_string(item.keepAspect ? 1 : 0);
    }
    // A file item of that size and resolution (no pixels: only the geometry is asked for).
    static std::unique_ptr<PrintImgDef> FileItem(int w, int h, double hres, double vres, bool keep = true)
    {
        // The caller owns the item. Its rect and text stay at their defaults until a test sets
        // them.
        auto item = std::make_unique<PrintImgDef>();
        item->info.width = w;
        item->info.height = h;
        item->info.horizontalResolution = hres;
        item->info.verticalResolution = vres;
        item->keepAspect = keep;
        return item;
    }
};

TEST_F(PrintLayoutModelTest, NaturalSizesPlacingAndFitting)
{
    PrintLayout& layout = MakeLayout(600);
    ASSERT_EQ(layout.GetDpiX(), 600);
    ScriptCheck check;

    // The size on paper at the file's resolution, in printer pixels, before any cut.
    auto big = FileItem(2000, 1000, 72, 72);
    layout.PlaceNewItemAt(*big, POINT{0, 0});
    struct Size
    {
        int w, h;
        double hres, vres;
    };
    const Size sizes[] = {{2000, 1000, 72, 72}, {1600, 1200, 300, 300}, {3000, 2000, 300, 150},
                          {640, 480, 0, 0},     {800, 600, 96, 0},      {1, 1, 72, 72}};
    int n = 0;
    for (const Size& s : sizes)
    {
        auto item = FileItem(s.w, s.h, s.hres, s.vres, false);
        // A huge picture area leaves the natural size uncut.
        layout.Settings().borderLeft = layout.Settings().borderTop = 0;
        // Negative margins push the right and bottom edges of the picture area a metre beyond the
        // page. At 600 dpi that is over 23000 pixels, more than the 16666 of the widest case.
        layout.Settings().borderRight = layout.Settings().borderBottom = -1000;
        layout.PlaceNewItemAt(*item, POINT{0, 0});
        // The item was placed at 0,0, so its right and bottom edges are also its width and height.
        check.Add("natural" + std::to_string(n++), "natural",
                  State(layout) + " iw=" + std::to_string(s.w) + " ih=" + std::to_string(s.h) +
                      " hres=" + Num(s.hres) + " vres=" + Num(s.vres),
                  {std::to_string(item->rect.right), std::to_string(item->rect.bottom)});
        // n was already raised while the case was named, so 1 means the first size. 2000 pixels at
        // 72 dpi on a 600 dpi page are 2000 * 600 / 72 = 16666.67, and the fraction is dropped;
        // 1000 pixels give 8333.
        if (n == 1)
        {
            EXPECT_EQ(item->rect.right, 16666);
            EXPECT_EQ(item->rect.bottom, 8333);
        }
    }
    // The huge picture area must go before the next cases, which need the default margins to have
    // anything cut.
    layout.Settings() = LayoutSettings();

    // Placed on the A4 page: cut to the picture area, the height then halved by the aspect.
    const POINT points[] = {{0, 0}, {300, 450}, {-100, 5000}};
    n = 0;
    for (const POINT& p : points)
        for (bool keep : {true, false})
            for (const Size& s : {sizes[0], sizes[2], Size{50, 4000, 72, 72}, Size{4000, 3, 72, 72}})
            {
                // The 50 x 4000 and 4000 x 3 sizes are extreme in one direction each, so both the
                // height and the width get their turn as the side that is cut. The points include
                // one left of the page.
                auto item = FileItem(s.w, s.h, s.hres, s.vres, keep);
                layout.PlaceNewItemAt(*item, p);
                check.Add("place" + std::to_string(n++), "place",
                          State(layout) + ItemArgs(*item) + " px=" + std::to_string(p.x) +
                              " py=" + std::to_string(p.y),
                          Rect(item->rect));
            }
    {
        auto item = FileItem(2000, 1000, 72, 72);
        layout.PlaceNewItemAt(*item, POINT{0, 0});
        const RECT area = layout.GetPictureArea();
        // The item stays at x 0, so its right edge equals the area's width and not the area's
        // right edge.
        EXPECT_EQ(item->rect.right, area.right - area.left);
        EXPECT_EQ(item->rect.bottom, (area.right - area.left) / 2);
    }

    // Fitting into cells of many shapes, centred on the short side.
    const RECT cells[] = {{100, 100, 2100, 1100}, {100, 100, 600, 2100}, {0, 0, 5, 5},
                          {-50, 20, 3000, 40},    {10, 10, 10, 3000},    {400, 400, 300, 300}};
    n = 0;
    for (const RECT& c : cells)
        for (bool keep : {true, false})
            for (const Size& s : {sizes[0], sizes[2], Size{10, 3000, 72, 72}})
            {
                // The cells include one of no width, {10, 10, 10, 3000}, and one whose right and
                // bottom lie before its left and top, so degenerate cells are also held to the
                // script's rules.
                auto item = FileItem(s.w, s.h, s.hres, s.vres, keep);
                layout.FitItemIntoCell(*item, c);
                check.Add("fit" + std::to_string(n++), "fit",
                          State(layout) + ItemArgs(*item) + RectArgs(c, "c"), Rect(item->rect));
            }
    check.Check();
}

TEST_F(PrintLayoutModelTest, TheCellsOfTheArrangementAndArrangingAll)
{
    PrintLayout& layout = MakeLayout(300);
    ScriptCheck check;
    // Five cells of a 2 x 2 arrangement: the fifth opens a third row below the picture area.
    for (int i = 0; i < 5; ++i)
        check.Add("cell" + std::to_string(i), "cell", State(layout) + " index=" + std::to_string(i),
                  Rect(layout.CellOf(i)));
    // Cells count from 0 along each row. Index 4 with two columns is row 4 / 2 = 2 and column 4 %
    // 2 = 0, hence a row past the two planned ones and the same left edge as cell 0.
    EXPECT_GE(layout.CellOf(4).top, layout.GetPictureArea().bottom);
    EXPECT_EQ(layout.CellOf(4).left, layout.CellOf(0).left);

    // Other counts and distances in inches.
    LayoutSettings& s = layout.Settings();
    // s refers to the layout's own settings, so these changes apply to the next CellOf and State.
    // With 3 lines of 4 columns, indices 12 and 13 fall into a fourth row.
    s.orderLines = 3;
    s.orderColumns = 4;
    s.orderUnit = LayoutSettings::Inches;
    s.orderHorz = 0.25;
    s.orderVert = 0.5;
    for (int i = 0; i < 14; ++i)
        check.Add("cellin" + std::to_string(i), "cell", State(layout) + " index=" + std::to_string(i),
                  Rect(layout.CellOf(i)));
    s = LayoutSettings();

    // One item fills the whole picture area without gaps; several take their cells.
    layout.ArrangeAll(); // nothing happens without items
    EXPECT_TRUE(layout.Items().empty());
    // The layout is given plain pointers, so the vector owns the pictures. It keeps them through
    // both rounds because the first one is used again at the end.
    std::vector<std::unique_ptr<BV::Picture>> pictures;
    // Written by hand, these values must agree with the 2000 x 1000 pictures made below.
    const std::string itemArgs = " iw=2000 ih=1000 hres=72.0 vres=72.0 keep=1";
    for (int count : {1, 5})
    {
        layout.DeleteAllItems();
        for (int i = 0; i < count; ++i)
        {
            pictures.push_back(std::make_unique<BV::Picture>(GPoint(2000, 1000)));
            ASSERT_NE(layout.AddSinglePicture(pictures.back().get()), nullptr);
        }
        layout.ArrangeAll();
        // All the rects go into one answer, four words per item in the layout's order, so five
        // items give 20 words.
        std::vector<std::string> rects;
        for (const auto& item : layout.Items())
            for (const std::string& v : Rect(item->rect))
                rects.push_back(v);
        check.Add("arrange" + std::to_string(count), "arrange",
                  State(layout) + itemArgs + " n=" + std::to_string(count), rects);
    }
    const RECT area = layout.GetPictureArea();
    layout.DeleteAllItems();
    layout.AddSinglePicture(pictures.front().get());
    layout.ArrangeAll();
    // The 2:1 picture is flatter than the upright area, so the width is what limits it and both
    // side edges touch the area.
    EXPECT_EQ(layout.Items().front()->rect.left, area.left);
    EXPECT_EQ(layout.Items().front()->rect.right, area.right);
    check.Check();
}

TEST_F(PrintLayoutModelTest, PlacementsAndTheScreenSize)
{
    PrintLayout& layout = MakeLayout(300);
    ScriptCheck check;
    int n = 0;
    for (const char* text : {"", "Beach (1600x1200)", "a\n\nb"})
    {
        auto item = FileItem(1600, 1200, 300, 300);
        item->rect = RECT{120, 140, 920, 740};
        item->text = text;
        // The text's height is measured by the layout and passed to the script as tt, so these
        // cases check the placing and not the text measuring.
        const int t = layout.ItemTextHeight(*item);
        if (!*text)
            EXPECT_EQ(t, 4) << "an empty text still takes 4 pixels";
        for (int which = 0; which < 9; ++which)
        {
            // Place overwrites the rect, so every placement starts again from the same one. For
            // the same reason the script gets the literal rect below and not item->rect.
            item->rect = RECT{120, 140, 920, 740};
            layout.Place(*item, PrintLayout::Placement(which));
            check.Add("placement" + std::to_string(n++), "placement",
                      State(layout) + RectArgs(RECT{120, 140, 920, 740}) + " tt=" + std::to_string(t) +
                          " which=" + std::to_string(which),
                      Rect(item->rect));
        }
    }
    for (bool keep : {true, false})
        for (const RECT& r : {RECT{100, 200, 300, 400}, RECT{2000, 3000, 2001, 3001}})
        {
            // The second rect is a single pixel near the page's bottom right corner, which shows
            // how far the result depends on the starting place and size.
            auto item = FileItem(1600, 1200, 300, 300, keep);
            item->rect = r;
            layout.ToScreenSize(*item);
            check.Add("screen" + std::to_string(n++), "screensize",
                      State(layout) + ItemArgs(*item) + RectArgs(r), Rect(item->rect));
        }
    check.Check();
}

TEST_F(PrintLayoutModelTest, MovingSnapsToTheRasterFromTheMargins)
{
    PrintLayout& layout = MakeLayout(300);
    // One preview pixel is one page pixel.
    layout.SetPreviewPage({layout.GetPageWidth(), layout.GetPageHeight(), 0, 0});
    LayoutSettings& s = layout.Settings();
    s.rasterAlign = true;
    ScriptCheck check;
    auto item = FileItem(1600, 1200, 300, 300);
    item->rect = RECT{0, 0, 400, 300};
    // 8 mm at 300 dpi are 94.49 pixels, cut to 94.
    const int margin = int(layout.MmToPixels(8, false));
    // The left edge moved to the first pixel at that distance from the margin.
    const auto movedTo = [&](double mmFromMargin)
    {
        // The item starts at 0,0, so the movement is also the new left edge. Rounding up matters
        // at 15 mm, the middle between two raster lines: 177.17 becomes 178 and snaps on to 20,
        // while 177 would lie short of the middle and fall back to 10.
        const int dx = margin + int(std::ceil(layout.MmToPixels(mmFromMargin, false)));
        return layout.SnapMovedRect(*item, dx, dx);
    };
    // A 10 mm raster from the 8 mm margin: 23 mm from the edge (15 from the margin) lands at
    // 28 mm, 12 mm at 8 mm, and 13 mm right of the margin 10 mm right of it.
    struct Expect
    {
        double fromMargin, landsFromMargin;
    };
    // Left of the margin the nearest line counts as well: -6 goes to -10 and -4.9 to 0.
    for (const Expect& e : {Expect{15, 20}, Expect{4, 0}, Expect{13, 10}, Expect{-6, -10}, Expect{-4.9, 0}})
    {
        const RECT r = movedTo(e.fromMargin);
        EXPECT_EQ(r.left, margin + int(layout.MmToPixels(e.landsFromMargin, false))) << e.fromMargin;
        // One pixel is about 0.085 mm at 300 dpi, so 0.1 allows for the dropped fractions.
        EXPECT_NEAR(layout.PixelsToMm(r.left, false), 8 + e.landsFromMargin, 0.1) << e.fromMargin;
        EXPECT_EQ(r.right - r.left, 400) << "the size is kept";
        EXPECT_EQ(r.bottom - r.top, 300);
    }
    int n = 0;
    for (int ru : {0, 1})
        for (bool align : {true, false})
            for (int d : {0, 1, 117, 118, 300, -40, -200, 1234})
            {
                s.rasterUnit = ru;
                // Width and height of the raster differ so that mixed-up axes would show. A 10 mm
                // step is 118.1 pixels, and the movements 117 and 118 lie right beside it.
                s.rasterWidth = ru ? 0.4 : 10.0;
                s.rasterHeight = ru ? 0.25 : 7.0;
                s.rasterAlign = align;
                // The moved rect is returned and the item stays where it is, so all the cases
                // start from the same rect.
                const RECT r = layout.SnapMovedRect(*item, d, d / 2);
                check.Add("snap" + std::to_string(n++), "snap",
                          State(layout) + RectArgs(item->rect) + " dx=" + std::to_string(d) +
                              " dy=" + std::to_string(d / 2),
                          Rect(r));
            }
    // A preview at a quarter of the page's size: the movement is scaled by the horizontal factor.
    layout.SetPreviewPage({layout.GetPageWidth() / 4, layout.GetPageHeight() / 4, 20, 30});
    s.rasterAlign = false;
    // 2480 page pixels shown on 620 make a factor of 4, so 7 and -3 preview pixels mean 28 and -12
    // on the page.
    check.Add("snapscaled", "snap", State(layout) + RectArgs(item->rect) + " dx=7 dy=-3",
              Rect(layout.SnapMovedRect(*item, 7, -3)));
    check.Check();
}

TEST_F(PrintLayoutModelTest, GripsStopEightPixelsFromTheOppositeEdge)
{
    PrintLayout& layout = MakeLayout(300);
    layout.SetPreviewPage({620, 877, 15, 10});
    ScriptCheck check;
    int n = 0;
    for (bool keep : {true, false})
        for (int grip = 0; grip < 4; ++grip)
            for (const POINT& p : {POINT{40, 60}, POINT{300, 500}, POINT{2000, 2000}, POINT{-50, -50}})
            {
                auto item = FileItem(1600, 1200, 300, 300, keep);
                item->rect = RECT{400, 500, 1400, 1250};
                const RECT r = layout.ResizeByGrip(*item, grip, p.x, p.y);
                // The minimum has to hold for both sides even with the aspect kept, where one side
                // follows from the other.
                EXPECT_GE(r.right - r.left, 8);
                EXPECT_GE(r.bottom - r.top, 8);
                check.Add("grip" + std::to_string(n++), "grip",
                          State(layout) + ItemArgs(*item) + RectArgs(item->rect) +
                              " grip=" + std::to_string(grip) + " x=" + std::to_string(p.x) +
                              " y=" + std::to_string(p.y),
                          Rect(r));
            }
    // Dragging the bottom-right grip past the top-left corner stops at 8 pixels.
    auto item = FileItem(1600, 1200, 300, 300, false);
    item->rect = RECT{400, 500, 1400, 1250};
    const RECT r = layout.ResizeByGrip(*item, PrintLayout::GripBottomRight, 0, 0);
    // Without a kept aspect each side stops on its own, so both end at exactly 8.
    EXPECT_EQ(r.right - r.left, 8);
    EXPECT_EQ(r.bottom - r.top, 8);
    check.Check();
}

TEST_F(PrintLayoutModelTest, MarginsUnitsEntriesStyleNumbersAndExtents)
{
    PrintLayout& layout = MakeLayout(300);
    ScriptCheck check;
    LayoutSettings& s = layout.Settings();
    int n = 0;
    // A 500 mm margin on a 210 mm page becomes a third of it, in the margin's unit.
    for (int unit : {0, 1})
        for (const double margins : {500.0, 60.0, 8.0})
        {
            s.borderUnit = unit;
            // The margins are thought of in millimetres and divided by 25.4 for inches, so both
            // units describe the same paper: 500 mm is 19.685 inches.
            s.borderLeft = s.borderRight = margins / (unit ? 25.4 : 1);
            // Doubling the top and bottom gives a mixed case: with 60, the sides stay below a
            // third of the width, 70 mm, while 120 exceeds a third of the height, about 99 mm.
            s.borderTop = s.borderBottom = margins * 2 / (unit ? 25.4 : 1);
            // LimitMargins writes into the settings, so the script's input has to be saved first.
            const std::string before = State(layout);
            layout.LimitMargins();
            check.Add("limit" + std::to_string(n++), "limit", before,
                      {Fixed(s.borderLeft), Fixed(s.borderTop), Fixed(s.borderRight), Fixed(s.borderBottom)});
        }
    s = LayoutSettings();
    s.borderLeft = 500;
    EXPECT_TRUE(layout.LimitMargins());
    // A third of 2480 pixels is 826 in whole pixels, which is 69.93 mm and explains the tolerance.
    EXPECT_NEAR(s.borderLeft, 70.0, 0.1);
    // The result tells whether a margin was changed. A second call finds everything within the
    // limit already.
    EXPECT_FALSE(layout.LimitMargins());
    s = LayoutSettings();

    // 10 mm are 0.3937 inches and back 10 mm.
    EXPECT_NEAR(PrintLayout::ConvertUnit(10, 0, 1), 0.3937, 0.0001);
    EXPECT_DOUBLE_EQ(PrintLayout::ConvertUnit(PrintLayout::ConvertUnit(10, 0, 1), 1, 0), 10);
    layout.ChangeRasterUnit(1);
    EXPECT_NEAR(s.rasterWidth, 0.3937, 0.0001);
    EXPECT_EQ(s.rasterUnit, 1);
    layout.ChangeRasterUnit(1); // no change, no conversion
    EXPECT_NEAR(s.rasterWidth, 0.3937, 0.0001);
    layout.ChangeRasterUnit(0);
    // The value in inches is kept unrounded: going back from 0.3937 would give 9.99998 and miss
    // this tolerance.
    EXPECT_NEAR(s.rasterWidth, 10, 1e-9);
    for (const double v : {10.0, 0.3937, 1000.0, 0.04})
        for (int from : {0, 1})
            check.Add("unit" + std::to_string(n++), "unit",
                      State(layout) + " v=" + Num(v) + " from=" + std::to_string(from) +
                          " to=" + std::to_string(1 - from),
                      {Fixed(PrintLayout::ConvertUnit(v, from, 1 - from))});

    // The style numbers: -785408 is a height of -12 at weight 400, and back.
    for (const int attr : {-785408, -1178624, int(0xFFE20707u), 0x00180100, 0})
    {
        // A new style for each number keeps anything from the previous one out of the result.
        LayoutTextStyle style;
        style.DecodeAttr(attr);
        // The three switches are packed into one number, 1 for underline, 2 for italic and 4 for
        // strikeout, so the script answers them with a single word.
        const int flags = (style.font.lfUnderline ? 1 : 0) | (style.font.lfItalic ? 2 : 0) |
                          (style.font.lfStrikeOut ? 4 : 0);
        check.Add("attr" + std::to_string(n++), "attr", State(layout) + " v=" + std::to_string(attr),
                  {std::to_string(style.font.lfHeight), std::to_string(style.font.lfWeight),
                   std::to_string(flags), std::to_string(style.EncodeAttr())});
        if (attr == -785408)
        {
            // As hex the number is 0xFFF40400. The upper 16 bits, 0xFFF4, are -12 when read as
            // signed, and the next byte, 0x04, is the weight in hundreds.
            EXPECT_EQ(style.font.lfHeight, -12);
            EXPECT_EQ(style.font.lfWeight, 400);
            EXPECT_EQ(style.EncodeAttr(), attr);
        }
    }

    // The print mapping: a source pixel is one logical unit, the extents the two sizes; only a
    // destination over 16000 pixels halves them, all four together.
    const LayoutPrinter::Extents e = LayoutPrinter::PictureExtents(3000, 3000, 100, 100);
    EXPECT_EQ(e.windowX, 100);
    EXPECT_EQ(e.viewportX, 3000);
    const LayoutPrinter::Extents big = LayoutPrinter::PictureExtents(36000, 3000, 100, 100);
    // 36000 is halved twice, through 18000 to 9000, before it is within the limit. The other three
    // follow each time: 100 to 25 and 3000 to 750.
    EXPECT_EQ(big.windowX, 25);
    EXPECT_EQ(big.windowY, 25);
    EXPECT_EQ(big.viewportX, 9000);
    EXPECT_EQ(big.viewportY, 750);
    struct Ext
    {
        int dw, dh, sw, sh;
    };
    for (const Ext& x : {Ext{3000, 3000, 100, 100}, Ext{4961, 3500, 4000, 3000}, Ext{90000, 80, 3, 2},
                         Ext{1, 1, 8000, 6000}, Ext{16001, 16000, 7, 5}})
    {
        // 16001 is the first width over the limit, while the 16000 beside it alone would change
        // nothing. 90000 needs three halvings, which tests what becomes of a source of only 3 x 2
        // pixels.
        const LayoutPrinter::Extents y = LayoutPrinter::PictureExtents(x.dw, x.dh, x.sw, x.sh);
        check.Add("ext" + std::to_string(n++), "extents",
                  "dw=" + std::to_string(x.dw) + " dh=" + std::to_string(x.dh) +
                      " sw=" + std::to_string(x.sw) + " sh=" + std::to_string(x.sh),
                  {std::to_string(y.windowX), std::to_string(y.windowY), std::to_string(y.viewportX),
                   std::to_string(y.viewportY)});
    }
    // The results fit a band of 16384 pixels: 16384 / 1000 gives 16 whole rows. A wider row still
    // gets a band of one row, since none would print nothing.
    EXPECT_EQ(LayoutPrinter::BandRows(1000), 16);
    EXPECT_EQ(LayoutPrinter::BandRows(16384), 1);
    EXPECT_EQ(LayoutPrinter::BandRows(100000), 1);

    // The width and height entries keep the aspect by the other side.
    for (bool keep : {true, false})
        for (const char* which : {"w", "h"})
            for (const double v : {50.0, 0.1, 400.0})
            {
                auto item = FileItem(3000, 2000, 300, 150, keep);
                item->rect = RECT{100, 200, 700, 500};
                // The entry methods change the rect in place, so the script's input is copied
                // first.
                const RECT before = item->rect;
                if (*which == 'w')
                    layout.SetWidthEntry(*item, v, 0);
                else
                    layout.SetHeightEntry(*item, v, 0);
                // The item's aspect is 1.5 / 2 = 0.75, so with the aspect kept an entered width of
                // 50 mm asks for a height of about 66.7 mm.
                check.Add("entry" + std::to_string(n++), "entry",
                          State(layout) + ItemArgs(*item) + RectArgs(before) + " which=" + which +
                              " v=" + Num(v) + " unit=0",
                          Rect(item->rect));
            }
    check.Check();
}

TEST_F(PrintLayoutModelTest, PositionEntriesShowInclusiveSizesAndMoveTheWholeItem)
{
    PrintLayout& layout = MakeLayout(300);
    auto item = FileItem(1600, 1200, 300, 300);
    item->rect = RECT{118, 236, 1298, 1121};
    const PrintLayout::Position mm = layout.GetPosition(*item, 0);
    EXPECT_NEAR(mm.x, 118 / 300.0 * 25.4, 1e-9);
    // The width is 1298 - 118 + 1 = 1181 pixels and the height 1121 - 236 + 1 = 886.
    EXPECT_NEAR(mm.w, 1181 / 300.0 * 25.4, 1e-9) << "right and bottom count inclusive";
    EXPECT_NEAR(mm.h, 886 / 300.0 * 25.4, 1e-9);
    const PrintLayout::Position in = layout.GetPosition(*item, 1);
    EXPECT_NEAR(in.y, 236 / 300.0, 1e-9);
    layout.SetXEntry(*item, 1.0, 1);
    EXPECT_EQ(item->rect.left, 300);
    // One inch is 300 pixels, so the left edge moves by 182 and the right one goes along from 1298
    // to 1480.
    EXPECT_EQ(item->rect.right, 1480);
    layout.SetYEntry(*item, -10.0, 0);
    // -10 mm are -118.11 pixels, cut towards zero to -118. The top moves by -354, which takes the
    // bottom from 1121 to 767.
    EXPECT_EQ(item->rect.top, -118);
    EXPECT_EQ(item->rect.bottom, 767);
}

TEST_F(PrintLayoutModelTest, AspectRatiosFollowTheResolutions)
{
    testenv::UsePixelMemory();
    // A file: width / height over the ratio of the resolutions, which counts as 1 without a
    // horizontal one.
    auto item = FileItem(3000, 2000, 300, 150);
    // The resolutions stand at 300 / 150 = 2, so pixels are half as wide as they are high on paper
    // and 1.5 becomes 0.75.
    EXPECT_DOUBLE_EQ(item->AspectRatio(), 1.5 / 2);
    item->info.horizontalResolution = 0;
    EXPECT_DOUBLE_EQ(item->AspectRatio(), 1.5);
    // An open picture: the ratio counts as 1 without a vertical resolution.
    BV::Picture picture(GPoint(400, 100));
    picture.SetResolution(96, 0);
    PrintImgDef open;
    // For an open picture the size and resolution come from the picture itself, so info stays
    // unset. The item holds a plain pointer to a local, which therefore has to outlive it.
    open.isOpenPicture = true;
    open.picture = &picture;
    EXPECT_DOUBLE_EQ(open.AspectRatio(), 4.0);
    picture.SetResolution(200, 100);
    // 400 / 100 over 200 / 100 is 4 / 2.
    EXPECT_DOUBLE_EQ(open.AspectRatio(), 2.0);
}

} // namespace
