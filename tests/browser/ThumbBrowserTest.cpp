// The thumbnail browsers: the rows and the scroll bar of the arrangement, the picture items'
// thumbnail place, captions and highlight, the effect items loaded from the program's samples,
// the tabbed panel and the drops on a picture item.
#include "BrowserHost.h"
#include "ColorVCL.h"
#include "FXBrowser.h"
#include "FileListTestSupport.h"
#include "FxBrowserEffects.h"
#include "FxThumbBrowserItem.h"
#include "GDropSource.h"
#include "GDropSourceTypeHandler.h"
#include "GcButton.h"
#include "GcFormContainer.h"
#include "GcUniBrowser.h"
#include "JpegSkinLoader.h"
#include "Layer.h"
#include "PicBrowser.h"
#include "PicThumbBrowserItem.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Png.h"
#include "ScopedEnv.h"
#include "SessionSrv.h"
#include "SkinColors.h"
#include "SkinScrollBar.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"

#include "ole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The browsers in the program's skins, each a window of its own on the headless display.
class ThumbBrowserTest : public browsertest::ViewFixture
{
  protected:
    void SetUp() override
    {
        browsertest::ViewFixture::SetUp();
        testenv::UsePixelMemory();
        const std::string skins = testenv::SkinsFolder();
        ASSERT_TRUE(fs::exists(skins + "PicWin.skin")) << "the generated skin set is not built";
        m_savedColors = g_skinColors;
        g_skinColors.Read(GFileName(skins.c_str()));
        m_skinLoader = std::make_unique<JpegSkinLoader>();
        m_skins = std::make_unique<SkinSrv>(GFileName(skins.c_str()));
        m_previousSkins = SkinSrv::GetInstance();
        SkinSrv::SetInstance(m_skins.get());
    }
    void TearDown() override
    {
        m_browser.reset();
        m_pictures.clear();
        g_browserHost = BrowserHost{};
        SkinSrv::SetInstance(m_previousSkins);
        m_skins.reset();
        m_skinLoader.reset();
        g_skinColors = m_savedColors;
        browsertest::ViewFixture::TearDown();
    }

    // A picture browser whose inside (frame taken off) is width x height, shown.
    PicBrowser& MakePicBrowser(int width, int height)
    {
        m_browser = std::make_unique<PicBrowser>(nullptr);
        SizeContent(*m_browser, width, height);
        m_browser->Show();
        Pump();
        return static_cast<PicBrowser&>(*m_browser);
    }
    static void SizeContent(TThumbBrowser& browser, int width, int height)
    {
        browser.SetBounds(20, 20, width + browser.GetFrameWidth(false),
                          height + browser.GetFrameHeight(false));
    }
    BV::Picture* AddPicture(PicBrowser& browser, int w, int h, const char* name,
                            uint32_t colour = 0xFFFF0000u)
    {
        m_pictures.push_back(std::make_unique<BV::Picture>(GPoint(w, h)));
        BV::Picture* picture = m_pictures.back().get();
        picture->GetLayer(0)->GetPixels(false)->Fill(colour);
        picture->SetFileName(GFileName(name));
        browser.AddPicture(picture);
        Pump();
        return picture;
    }
    // The item's pixels, 0xRRGGBB.
    static raster::OwnedSurface ItemPixels(const BrowserItem* item)
    {
        return win32::ReadWindowPixels(item->GetPeer()->GetHandle());
    }
    static uint32_t Rgb(const raster::Surface& s, int x, int y) { return s.Row(y)[x] & 0xFFFFFFu; }
    // Kept in $BROVISTA_SHOTS when it is set, to be looked at.
    static void Save(const raster::Surface& s, const std::string& name)
    {
        if (const char* shots = std::getenv("BROVISTA_SHOTS"); shots && *shots)
            display::SavePng(s, std::string(shots) + "/" + name);
    }

    std::unique_ptr<TThumbBrowser> m_browser;
    std::vector<std::unique_ptr<BV::Picture>> m_pictures;

  private:
    SkinColors m_savedColors;
    std::unique_ptr<JpegSkinLoader> m_skinLoader;
    std::unique_ptr<SkinSrv> m_skins;
    SkinSrv* m_previousSkins = nullptr;
};

TEST_F(ThumbBrowserTest, ItemsFillRowsAcrossAndASecondRowShowsTheScrollBar)
{
    // 90 high: cells of 120 x 90, items of 115 x 85, 5 pixels around each; a new row starts where
    // an item would come closer than 15 pixels to the right edge.
    struct Case
    {
        const char* what;
        int width;
        int items;
        std::vector<GPoint> places;
        bool bar;
        int range;
    } cases[] = {
        {"no items", 400, 0, {}, false, 0},
        {"one row", 400, 3, {{5, 5}, {130, 5}, {255, 5}}, false, 0},
        {"one item more", 400, 4, {{5, 5}, {130, 5}, {255, 5}, {5, 100}}, true, 185},
        {"two rows and a third",
         400,
         7,
         {{5, 5}, {130, 5}, {255, 5}, {5, 100}, {130, 100}, {255, 100}, {5, 195}},
         true,
         280},
        {"narrower than one item and the bar's room", 134, 1, {{5, 100}}, true, 185},
        {"just wide enough for one", 135, 2, {{5, 5}, {5, 100}}, true, 185},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PicBrowser& browser = MakePicBrowser(c.width, 90);
        ASSERT_EQ(browser.GetContentHeight(), 90);
        EXPECT_EQ(browser.GetCellSize(), GPoint(120, 90));
        for (int i = 0; i < c.items; ++i)
            AddPicture(browser, 40, 30, "a.png");
        ASSERT_EQ(browser.GetItems().size(), c.places.size());
        for (size_t i = 0; i < c.places.size(); ++i)
        {
            EXPECT_EQ(browser.GetItems()[i]->GetPosition(), c.places[i]) << i;
            EXPECT_EQ(browser.GetItems()[i]->GetSize(), GPoint(115, 85));
        }
        const SkinScrollBar* bar = browser.GetVertScrollBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->IsVisible(), c.bar);
        if (c.bar)
        {
            EXPECT_EQ(bar->GetRange(), c.range);
        }
    }
}

TEST_F(ThumbBrowserTest, ScrolledItemsFollowTheBarAndRemovingTheLastRowHidesIt)
{
    PicBrowser& browser = MakePicBrowser(400, 90);
    std::vector<BV::Picture*> pictures;
    for (int i = 0; i < 7; ++i)
        pictures.push_back(AddPicture(browser, 40, 30, "a.png"));
    ASSERT_TRUE(browser.GetVertScrollBar()->IsVisible());
    browser.ScrollTo(GPoint(0, 95));
    Pump();
    EXPECT_EQ(browser.GetVertScrollBar()->GetPosition(), 95);
    EXPECT_EQ(browser.GetItems()[0]->GetPosition(), GPoint(5, -90));
    EXPECT_EQ(browser.GetItems()[3]->GetPosition(), GPoint(5, 5));
    // Arranged again (a resize), the offset stays.
    browser.Arrange();
    EXPECT_EQ(browser.GetItems()[6]->GetPosition(), GPoint(5, 100));
    // Down to one row the bar goes, and with it the offset.
    for (int i = 3; i < 7; ++i)
        browser.RemovePicture(pictures[size_t(i)]);
    EXPECT_FALSE(browser.GetVertScrollBar()->IsVisible());
    EXPECT_EQ(browser.GetItems()[0]->GetPosition(), GPoint(5, 5));
}

TEST(PicThumbBrowserItemTest, TheThumbnailFitsTheAreaInsideMarginBandAndCaption)
{
    // Item 115 x 85: the area inside is 103 x 58.
    struct Case
    {
        int pw, ph;
        int width, height, x, y;
    } cases[] = {
        {40, 30, 77, 58, 13, 0},    // wider area: full height, centred across
        {400, 100, 103, 25, 0, 16}, // wider picture: full width, centred up and down
        {10000, 1, 103, 1, 0, 28},  // a line keeps one pixel of height
        {30, 400, 4, 58, 49, 0},    // a tall picture, centred across
        {103, 58, 103, 58, 0, 0},   // the area's shape
    };
    for (const Case& c : cases)
    {
        const PicThumbBrowserItem::Placement p = PicThumbBrowserItem::Place(115, 85, c.pw, c.ph);
        EXPECT_EQ(p.areaWidth, 103);
        EXPECT_EQ(p.areaHeight, 58);
        EXPECT_EQ(GPoint(p.width, p.height), GPoint(c.width, c.height)) << c.pw << "x" << c.ph;
        EXPECT_EQ(GPoint(p.offsetX, p.offsetY), GPoint(c.x, c.y)) << c.pw << "x" << c.ph;
    }
    // An item too small for any area still gets a one-pixel thumbnail.
    const PicThumbBrowserItem::Placement tiny = PicThumbBrowserItem::Place(10, 20, 40, 30);
    EXPECT_EQ(GPoint(tiny.width, tiny.height), GPoint(1, 1));
}

TEST(ThumbBrowserCaptionTest, CaptionsAreCentredWholeOrShortenedWithDots)
{
    // Letters 7 pixels wide, dots 2, so "..." takes 6.
    const auto measure = [](const GString& text)
    {
        int width = 0;
        for (const char* c = text.GetData(); *c; ++c)
            width += *c == '.' ? 2 : 7;
        return width;
    };
    struct Case
    {
        const char* caption;
        int width;
        const char* picture; // as a picture item draws it
        const char* effect;  // as an effect item draws it
        int effectMargin;
    } cases[] = {
        // 51 wide in 100: whole, the effect caption centred.
        {"rose.jpg", 100, "rose.jpg", "rose.jpg", 24},
        // 91 wide: at least 100 - 10, so the picture caption keeps every letter and gets "...".
        {"abcdefghijklm", 100, "abcdefghijklm...", "abcdefghijklm", 4},
        // 98 wide: the effect caption still fits; the picture caption loses a letter.
        {"abcdefghijklmn", 100, "abcdefghijklm...", "abcdefghijklmn", 1},
        // 105 wide: both shortened to the longest start that fits with "..." (97 wide).
        {"abcdefghijklmno", 100, "abcdefghijklm...", "abcdefghijklm...", 0},
        {"abcdef", 15, "a...", "a...", 0},
        // Not even "..." fits: "..." stays.
        {"abcdef", 5, "...", "...", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(std::string(PicThumbBrowserItem::FitCaption(c.caption, c.width, measure).GetData()),
                  c.picture)
            << c.caption;
        int margin = -1;
        EXPECT_EQ(std::string(FxThumbBrowserItem::FitCaption(c.caption, c.width, measure, margin).GetData()),
                  c.effect)
            << c.caption;
        EXPECT_EQ(margin, c.effectMargin) << c.caption;
    }
    // A name of two-byte characters is cut between them, never inside one.
    const auto bytes = [](const GString& text) { return 10 * int(std::string(text.GetData()).size()); };
    EXPECT_EQ(std::string(BrowserItem::ShortenCaption("\xC3\xA4\xC3\xB6\xC3\xBC", 80, bytes).GetData()),
              "\xC3\xA4\xC3\xB6...");
}

TEST_F(ThumbBrowserTest, PictureItemsFollowThePicturesNamesAndTheActiveWindow)
{
    PicBrowser& browser = MakePicBrowser(400, 90);
    EXPECT_EQ(browser.GetCurrentItem(), nullptr);
    BV::Picture* rose = AddPicture(browser, 40, 30, "/photos/rose.jpg");
    BV::Picture* logo = AddPicture(browser, 30, 40, "/photos/logo.png");
    ASSERT_EQ(browser.GetItems().size(), 2u);
    PicThumbBrowserItem* roseItem = browser.FindItem(rose);
    PicThumbBrowserItem* logoItem = browser.FindItem(logo);
    ASSERT_TRUE(roseItem && logoItem);
    // In opening order, the last one current and highlighted, each named by its file.
    EXPECT_EQ(browser.GetItems()[0].get(), roseItem);
    EXPECT_EQ(browser.GetCurrentItem(), logoItem);
    EXPECT_TRUE(logoItem->IsHighlighted());
    EXPECT_FALSE(roseItem->IsHighlighted());
    EXPECT_EQ(std::string(roseItem->GetCaption().GetData()), "rose.jpg");
    EXPECT_EQ(std::string(roseItem->GetComponentPeer().GetWindow()->GetHint().c_str()), "rose.jpg");
    EXPECT_TRUE(roseItem->IsVisible());

    // Modified, the caption carries a "*"; the update names the file in full in the hint.
    rose->SetModified(true);
    EXPECT_EQ(std::string(roseItem->GetCaption().GetData()), "rose.jpg*");
    browser.UpdatePictureName(rose);
    EXPECT_EQ(std::string(roseItem->GetComponentPeer().GetWindow()->GetHint().c_str()), "/photos/rose.jpg");
    rose->SetModified(false);
    EXPECT_EQ(std::string(roseItem->GetCaption().GetData()), "rose.jpg");

    // Another window active: the highlight moves; a picture without an item only clears it.
    browser.SelectPicture(rose);
    EXPECT_TRUE(roseItem->IsHighlighted());
    EXPECT_FALSE(logoItem->IsHighlighted());
    BV::Picture stranger(GPoint(5, 5));
    browser.SelectPicture(&stranger);
    EXPECT_EQ(browser.GetCurrentItem(), nullptr);
    EXPECT_FALSE(roseItem->IsHighlighted());
    browser.UpdatePictureName(&stranger);
    browser.RemovePicture(&stranger);
    EXPECT_EQ(browser.GetItems().size(), 2u);

    // Closed: its item goes, and the current one with it.
    browser.SelectPicture(logo);
    browser.RemovePicture(logo);
    EXPECT_EQ(browser.GetItems().size(), 1u);
    EXPECT_EQ(browser.GetCurrentItem(), nullptr);
    EXPECT_EQ(browser.FindItem(logo), nullptr);
    EXPECT_EQ(browser.GetItems()[0]->GetPosition(), GPoint(5, 5));
}

TEST_F(ThumbBrowserTest, APictureItemDrawsItsHighlightFrameThumbnailAndCaption)
{
    PicBrowser& browser = MakePicBrowser(400, 90);
    BV::Picture* picture = AddPicture(browser, 40, 30, "red.png", 0xFFFF0000u);
    PicThumbBrowserItem* item = browser.FindItem(picture);
    ASSERT_NE(item, nullptr);
    const uint32_t background = ColorVCL::ToTColor(g_skinColors[kFxBrowserBgColor]);
    const uint32_t backgroundRgb =
        (background & 0xFF) << 16 | (background & 0xFF00) | ((background >> 16) & 0xFF);
    for (bool highlighted : {true, false})
    {
        SCOPED_TRACE(highlighted);
        item->SetHighlighted(highlighted);
        const raster::OwnedSurface s = ItemPixels(item);
        ASSERT_EQ(GPoint(s.width, s.height), GPoint(115, 85));
        Save(s, highlighted ? "pic-item-highlighted.png" : "pic-item.png");
        // The 77 x 58 thumbnail at (19, 6) inside the white frame from (16, 3), inside the band
        // from (13, 0) to (102, 70).
        EXPECT_EQ(Rgb(s, 5, 40), backgroundRgb);
        EXPECT_EQ(Rgb(s, 13, 0), highlighted ? 0x4377FBu : backgroundRgb);
        EXPECT_EQ(Rgb(s, 101, 69), highlighted ? 0x4377FBu : backgroundRgb);
        EXPECT_EQ(Rgb(s, 102, 40), backgroundRgb);
        EXPECT_EQ(Rgb(s, 16, 3), 0xFFFFFFu);
        EXPECT_EQ(Rgb(s, 18, 5), 0xFFFFFFu);
        EXPECT_EQ(Rgb(s, 98, 66), 0xFFFFFFu);
        EXPECT_EQ(Rgb(s, 19, 6), 0xFF0000u);
        // 40 x 30 at 77 / 40 covers 57.75 rows: the thumbnail's last row shows the frame's white.
        EXPECT_EQ(Rgb(s, 95, 62), 0xFF0000u);
        EXPECT_EQ(Rgb(s, 95, 63), 0xFFFFFFu);
        EXPECT_EQ(Rgb(s, 96, 64), 0xFFFFFFu);
        // The caption in its colour below, from y = 70.
        int text = 0;
        for (int y = 70; y < 85; ++y)
            for (int x = 0; x < 115; ++x)
                text += Rgb(s, x, y) != backgroundRgb;
        EXPECT_GT(text, 20);
    }
}

// Writes the samples of the indices as JPEG files into a scratch program folder, and an empty
// file for each broken one.
std::string MakeSampleFolder(const std::set<int>& good, const std::set<int>& broken)
{
    const std::string program = testenv::MakeScratchDir("fxsamples");
    fs::create_directories(program + "media/EffectThumbs");
    const std::string ppm = program + "sample.ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n24 24\n255\n";
        for (int i = 0; i < 24 * 24; ++i)
            out << char(200) << char(40) << char(40);
    }
    for (int index : good)
    {
        const std::string name = program + FxBrowserEffects::GetSampleName(index).GetData();
        EXPECT_TRUE(browsertest::RunOk("cjpeg -quality 95 -outfile " + browsertest::Quote(name) + " " +
                                       browsertest::Quote(ppm)));
    }
    for (int index : broken)
        std::ofstream(program + FxBrowserEffects::GetSampleName(index).GetData()) << "not a picture";
    return program;
}

TEST_F(ThumbBrowserTest, EffectItemsComeFromTheSamplesThatLoadAndKeepTheirIndices)
{
    browsertest::ScopedLoaderSrv loader;
    const std::string program = MakeSampleFolder({0, 1, 2, 5, 12, 13, 67}, {3, 4});
    testenv::ScopedEnv folder("BROVISTA_PROGRAM_DIR", program.c_str());
    auto* browser = new FXBrowser(nullptr);
    m_browser.reset(browser);
    EXPECT_EQ(std::string(browser->GetCaption().GetData()), "Effect browser");
    std::vector<int> indices;
    for (const auto& item : browser->GetItems())
        indices.push_back(static_cast<FxThumbBrowserItem*>(item.get())->GetIndex());
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 5, 12, 13, 67}));
    const struct
    {
        int index;
        const char* caption;
    } captions[] = {{0, "Original"},
                    {5, "Threshold"},
                    {12, "Hue/Saturation/Brightness (1)"},
                    {13, "Hue/Saturation/Brightness (2)"},
                    {67, "Soft-focus effect"}};
    for (const auto& c : captions)
    {
        FxThumbBrowserItem* item = browser->FindItem(c.index);
        ASSERT_NE(item, nullptr) << c.index;
        EXPECT_EQ(std::string(item->GetCaption().GetData()), c.caption);
        EXPECT_EQ(std::string(item->GetComponentPeer().GetWindow()->GetHint().c_str()), c.caption);
        ASSERT_NE(item->GetSample(), nullptr);
        EXPECT_EQ(item->GetSample()->GetSize(), GPoint(24, 24));
    }
    EXPECT_EQ(browser->FindItem(3), nullptr);
    EXPECT_EQ(browser->FindItem(7), nullptr);
    // Square cells of the form's height, 3 pixels around each item.
    SizeContent(*browser, 500, 80);
    browser->Show();
    Pump();
    EXPECT_EQ(browser->GetCellSize(), GPoint(80, 80));
    EXPECT_EQ(browser->GetItems()[0]->GetBoundsRect(), GRect(3, 3, 80, 80));
    EXPECT_EQ(browser->GetItems()[1]->GetPosition(), GPoint(86, 3));
}

TEST_F(ThumbBrowserTest, AnEffectItemCoversItselfWithItsSampleUnderItsCaptionBand)
{
    browsertest::ScopedLoaderSrv loader;
    const std::string program = MakeSampleFolder({5}, {});
    testenv::ScopedEnv folder("BROVISTA_PROGRAM_DIR", program.c_str());
    auto* browser = new FXBrowser(nullptr);
    m_browser.reset(browser);
    SizeContent(*browser, 300, 99);
    browser->Show();
    Pump();
    FxThumbBrowserItem* item = browser->FindItem(5);
    ASSERT_NE(item, nullptr);
    const raster::OwnedSurface s = ItemPixels(item);
    Save(s, "fx-item.png");
    ASSERT_EQ(GPoint(s.width, s.height), GPoint(96, 96));
    // The 24 x 24 sample scaled four times, corner to corner (a JPEG: near its colour).
    for (const GPoint& p : {GPoint(0, 0), GPoint(95, 0), GPoint(48, 40), GPoint(95, 95), GPoint(2, 95)})
    {
        const uint32_t c = Rgb(s, p.x, p.y);
        EXPECT_NEAR(int(c >> 16), 200, 6) << p.x << "," << p.y;
        EXPECT_NEAR(int((c >> 8) & 0xFF), 40, 6) << p.x << "," << p.y;
    }
    // "Threshold" centred in its band from y = 82 to 94, in the caption colour.
    int text = 0;
    for (int y = 82; y < 95; ++y)
        for (int x = 0; x < 96; ++x)
        {
            const uint32_t c = Rgb(s, x, y);
            EXPECT_TRUE(c == 0xF0F0F0u || c >> 16 < 0xF0 || x < 10 || x > 86) << x << "," << y;
            text += c == 0x444A60u;
        }
    EXPECT_GT(text, 10);
    EXPECT_EQ(Rgb(s, 48, 82) == 0xF0F0F0u || Rgb(s, 48, 82) == 0x444A60u, true);
}

TEST_F(ThumbBrowserTest, TheEffectItemsStartTheirIndexThroughTheHost)
{
    browsertest::ScopedLoaderSrv loader;
    const std::string program = MakeSampleFolder({0, 5}, {});
    testenv::ScopedEnv folder("BROVISTA_PROGRAM_DIR", program.c_str());
    std::vector<int> started;
    g_browserHost.applyBrowserEffect = [&](int index) { started.push_back(index); };
    auto* browser = new FXBrowser(nullptr);
    m_browser.reset(browser);
    SizeContent(*browser, 300, 90);
    browser->Show();
    Pump();
    for (int index : {5, 0})
    {
        FxThumbBrowserItem* item = browser->FindItem(index);
        ASSERT_NE(item, nullptr);
        const GPoint at = item->ClientToScreen(GPoint(30, 30));
        m_display->InjectMouseMove(at.x, at.y);
        m_display->InjectButton(at.x, at.y, 1, true);
        m_display->InjectButton(at.x, at.y, 1, false);
        Pump();
    }
    // Item 0 asks too: the main window starts nothing for it.
    EXPECT_EQ(started, (std::vector<int>{5, 0}));
}

TEST_F(ThumbBrowserTest, ThePanelShowsOneBrowserAtATimeBehindItsTabs)
{
    browsertest::ScopedLoaderSrv loader;
    testenv::ScopedEnv folder("BROVISTA_PROGRAM_DIR", MakeSampleFolder({1}, {}).c_str());
    auto* pictures = new PicBrowser(nullptr);
    auto* effects = new FXBrowser(nullptr);
    GcUniBrowser panel(nullptr, pictures, effects);
    EXPECT_EQ(panel.GetPreferredSize(), GPoint(0, 120));
    panel.SetParentWindow(m_form.get());
    panel.SetBounds(0, 0, 300, 120);
    Pump();
    // The picture tab first; the buttons stay in the column at the left.
    EXPECT_EQ(panel.GetActiveTab(), GcUniBrowser::kPicturesTab);
    EXPECT_TRUE(panel.GetPictureContainer()->IsVisible());
    EXPECT_FALSE(panel.GetEffectContainer()->IsVisible());
    EXPECT_TRUE(panel.GetPictureButton()->IsDown());
    EXPECT_FALSE(panel.GetEffectButton()->IsDown());
    EXPECT_EQ(panel.GetPictureButton()->GetPosition(), GPoint(0, 10));
    EXPECT_EQ(panel.GetEffectButton()->GetPosition(), GPoint(0, panel.GetPictureButton()->GetHeight() + 10));
    EXPECT_EQ(std::string(panel.GetPictureContainer()->GetCaption().GetData()), "Images");
    EXPECT_EQ(std::string(panel.GetEffectContainer()->GetCaption().GetData()), "Effect browser");
    for (GcFormContainer* container : {panel.GetPictureContainer(), panel.GetEffectContainer()})
        EXPECT_EQ(container->GetBoundsRect(), GRect(42, 0, 300, 120));
    EXPECT_EQ(pictures->GetSize(), GPoint(258, 120));

    // A click on the effect tab; the same tab again changes nothing.
    const GPoint at = panel.GetEffectButton()->ClientToScreen(GPoint(5, 5));
    m_display->InjectMouseMove(at.x, at.y);
    m_display->InjectButton(at.x, at.y, 1, true);
    m_display->InjectButton(at.x, at.y, 1, false);
    Pump();
    EXPECT_EQ(panel.GetActiveTab(), GcUniBrowser::kEffectsTab);
    EXPECT_TRUE(panel.GetEffectContainer()->IsVisible());
    EXPECT_FALSE(panel.GetPictureContainer()->IsVisible());
    EXPECT_TRUE(panel.GetEffectButton()->IsDown());
    EXPECT_FALSE(panel.GetPictureButton()->IsDown());
    panel.SetActiveTab(GcUniBrowser::kEffectsTab);
    EXPECT_TRUE(panel.GetEffectContainer()->IsVisible());
    panel.SetActiveTab(GcUniBrowser::kPicturesTab);
    EXPECT_FALSE(panel.GetEffectContainer()->IsVisible());
    EXPECT_TRUE(panel.GetPictureContainer()->IsVisible());
    Save(win32::ReadWindowPixels(panel.GetPeer()->GetHandle()), "browser-panel.png");

    // The sessions decide the buttons: the picture tab by command 121, the effect tab by 122.
    class Blocking : public BV::Session
    {
      public:
        explicit Blocking(int command) : m_command(command) {}
        unsigned char GetType() const override { return TypeToolModal; }
        bool Start() override { return true; }
        void End() override {}
        bool DisablesCommand(BV::CommandID command) const override { return command == m_command; }

      private:
        int m_command;
    };
    for (int command : {121, 122})
    {
        BV::SessionSrv sessions;
        Core::SetSessionSrv(&sessions);
        ASSERT_TRUE(sessions.StartSession(new Blocking(command)));
        panel.UpdateCommandStates();
        EXPECT_EQ(panel.GetPictureButton()->IsEnabled(), command != 121);
        EXPECT_EQ(panel.GetEffectButton()->IsEnabled(), command != 122);
        while (sessions.GetSessionCount() > 0)
            sessions.EndSession(sessions.GetSessions().back());
        Core::SetSessionSrv(nullptr);
    }
    panel.SetParentWindow(nullptr);
}

// A block of one format that a drag offers.
class SourceBlock : public GDropSourceTypeHandler
{
  public:
    SourceBlock(GClipboardFormat key, const std::string& bytes) : m_key(key)
    {
        m_block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(m_block), bytes.data(), bytes.size());
        GlobalUnlock(m_block);
    }
    ~SourceBlock() override { GlobalFree(m_block); }
    GClipboardFormat GetFormat() override { return m_key; }
    HGLOBAL GetData() override { return m_block; }

  private:
    HGLOBAL m_block;
    GClipboardFormat m_key;
};

TEST_F(ThumbBrowserTest, APictureItemTakesLayersBeforeBitmapsAndHandsThemToTheMainWindow)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ASSERT_TRUE(RegisterClipboardFormatName(1, "Brovista Layer 1.0"));
    PicBrowser& browser = MakePicBrowser(400, 90);
    BV::Picture* picture = AddPicture(browser, 40, 30, "target.png");
    PicThumbBrowserItem* item = browser.FindItem(picture);
    ASSERT_NE(item, nullptr);
    // The layer handler first, then the bitmap's, both registered on the item's window.
    const auto& handlers = item->GetDropTarget().GetHandlers();
    ASSERT_EQ(handlers.size(), 2u);
    EXPECT_EQ(handlers[0]->GetFormat(), 1);
    EXPECT_EQ(handlers[1]->GetFormat(), -3);
    EXPECT_NE(win32::ole::RegisteredTarget(item->GetPeer()->GetHandle()), nullptr);

    struct Drop
    {
        BV::Picture* picture;
        int format;
        std::string data;
    };
    std::vector<Drop> drops;
    bool accept = true;
    g_browserHost.dropObjectOnPicture = [&](BV::Picture* target, int format, const void* data, size_t length)
    {
        drops.push_back({target, format, std::string(static_cast<const char*>(data), length)});
        return accept;
    };
    const struct
    {
        std::vector<GClipboardFormat> offered;
        int format; // what reaches the main window, 0 nothing
        const char* data;
    } cases[] = {
        {{-3}, -3, "DATA-3"},
        {{-3, 1}, 1, "DATA1"},
        {{1, -3}, 1, "DATA1"},
        {{kClipboardText}, 0, ""},
    };
    for (const auto& c : cases)
    {
        std::vector<std::unique_ptr<SourceBlock>> blocks;
        GDropSource source;
        for (GClipboardFormat key : c.offered)
        {
            blocks.push_back(std::make_unique<SourceBlock>(key, "DATA" + std::to_string(key)));
            ASSERT_TRUE(source.AddHandler(blocks.back().get()));
        }
        drops.clear();
        // Pressed on the host, moved onto the item and let go there.
        const GPoint from(kHostX + 10, kHostY + 10);
        const GPoint to = item->ClientToScreen(GPoint(40, 30));
        m_display->InjectButton(from.x, from.y, 1, true);
        Pump();
        m_display->InjectMouseMove(to.x, to.y);
        m_display->InjectButton(to.x, to.y, 1, false);
        DWORD effect = 99;
        source.DoDragDrop(effect);
        Pump();
        if (c.format == 0)
        {
            EXPECT_TRUE(drops.empty());
            continue;
        }
        ASSERT_EQ(drops.size(), 1u) << c.offered.size();
        EXPECT_EQ(drops[0].picture, picture);
        EXPECT_EQ(drops[0].format, c.format);
        EXPECT_EQ(drops[0].data, c.data);
    }
    // What the main window did not add counts as not dropped; without a main window nothing is.
    std::string bytes = "DATA";
    accept = false;
    PicBrowserDropDIBHandler dib;
    dib.SetPicture(picture);
    EXPECT_FALSE(dib.Drop(bytes.data(), bytes.size(), nullptr));
    accept = true;
    EXPECT_TRUE(dib.Drop(bytes.data(), bytes.size(), nullptr));
    g_browserHost.dropObjectOnPicture = nullptr;
    EXPECT_FALSE(dib.Drop(bytes.data(), bytes.size(), nullptr));
    browser.RemovePicture(picture);
    OleUninitialize();
}

} // namespace
