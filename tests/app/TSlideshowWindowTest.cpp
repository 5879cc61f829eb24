// The slideshow window: where a picture is shown for its size and the flags, the pixels on screen
// beside ImageMagick's sampling, stepping with Page Up and Page Down, the end of the list with and
// without loop, files that are skipped (a forged huge header among them) and the keys that end it.
#include "TSlideshowWindow.h"

#include "Core.h"
#include "GuiTestSupport.h"
#include "LoaderSrv.h"
#include "PixelMemory.h"
#include "TStringList.h"
#include "TTimer.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

TEST(SlideshowPlacementTest, PicturesShrinkGrowOrKeepTheirSizeAsTheFlagsSay)
{
    constexpr int kShrink = TSlideshowWindow::kShrink;
    constexpr int kEnlarge = TSlideshowWindow::kEnlarge;
    // w and h are the picture's size and shown is its expected place in a window of 1920 x 1080. A
    // side without room to spare starts at 0 or, when the picture is larger and not shrunk, at a
    // negative place: (1920 - 3000) / 2 = -540.
    struct Case
    {
        const char* what;
        int w, h, flags;
        GRect shown;
    } cases[] = {
        {"10 x 10 enlarged: 16 times, centred", 10, 10, kEnlarge, GRect(880, 460, 1040, 620)},
        {"10 x 10 without enlarging", 10, 10, kShrink, GRect(955, 535, 965, 545)},
        {"as large as the window, no flags", 1920, 1080, 0, GRect(0, 0, 1920, 1080)},
        {"as large as the window, shrink", 1920, 1080, kShrink, GRect(0, 0, 1920, 1080)},
        {"as large as the window, enlarge", 1920, 1080, kEnlarge, GRect(0, 0, 1920, 1080)},
        {"as large as the window, both", 1920, 1080, kShrink | kEnlarge, GRect(0, 0, 1920, 1080)},
        {"wider but lower, only enlarge: own size, cut", 3000, 500, kEnlarge, GRect(-540, 290, 2460, 790)},
        {"wider but lower, shrink", 3840, 500, kShrink, GRect(0, 415, 1920, 665)},
        {"4000 x 3000 shrunk", 4000, 3000, kShrink, GRect(240, 0, 1680, 1080)},
        {"twice the window in one direction, enlarge", 960, 2160, kShrink | kEnlarge,
         GRect(720, 0, 1200, 1080)},
        {"a line shrunk to no height keeps one row", 192000, 10, kShrink, GRect(0, 540, 1920, 541)},
        {"no picture: 1 x 1, enlarged", 0, 0, kShrink | kEnlarge, GRect(952, 532, 968, 548)},
        {"no picture: 1 x 1", 0, 0, kShrink, GRect(959, 539, 960, 540)},
    };
    // 4000 x 3000 shrinks by 1080 / 3000 = 0.36 to 1440 x 1080 and starts at (1920 - 1440) / 2 =
    // 240. Enlarging stops at 16 times: 10 x 10 becomes 160 x 160, although 108 times would fit.
    // The line of 192000 x 10 would be 0.1 high and keeps one row at 1080 / 2 = 540, whereas the 1
    // x 1 picture starts at (1080 - 1) / 2 = 539.
    for (const Case& c : cases)
        EXPECT_EQ(TSlideshowWindow::DisplayRect(1920, 1080, c.w, c.h, c.flags), c.shown) << c.what;
}

TEST(SlideshowPlacementTest, PageUpStepsToThePictureBeforeTheOneShown)
{
    // next is the index of the picture to come, one past the one shown, so going back means next -
    // 2, with count added when that is negative. For 1 of 5 this is -1 + 5 = 4, for 0 of 5 it is
    // -2 + 5 = 3. With a single picture 0 - 2 + 1 is still negative and becomes 0.
    struct Case
    {
        int next, count, back;
    } cases[] = {
        {3, 5, 1},                       // showing 2: 1
        {1, 5, 4},                       // showing the first: the last
        {0, 5, 3},                       // showing the last (the index went round): the one before it
        {5, 5, 3}, {1, 1, 0}, {0, 1, 0}, // -1 becomes 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSlideshowWindow::StepBackIndex(c.next, c.count), c.back) << c.next << "/" << c.count;
}

TEST(SlideshowPlacementTest, TheSizeOfAPicturesPixelsIsCheckedInSixtyFourBits)
{
    // 6000 x 4000 x 4 is 96 million bytes, an ordinary photo that must pass.
    EXPECT_TRUE(TSlideshowWindow::FitsInMemory(6000, 4000));
    EXPECT_TRUE(TSlideshowWindow::FitsInMemory(1, 1));
    EXPECT_FALSE(TSlideshowWindow::FitsInMemory(0, 100));
    EXPECT_FALSE(TSlideshowWindow::FitsInMemory(100, 0));
    EXPECT_FALSE(TSlideshowWindow::FitsInMemory(-5, 100));
    // 65536 x 16384 x 4 is 2^32: 0 in 32 bits.
    EXPECT_FALSE(TSlideshowWindow::FitsInMemory(65536, 16384));
    // The largest sides give 2^64 - 2^34 + 4 bytes, which is more than a signed 64-bit number
    // holds, so this pair has to be refused without relying on the plain product.
    EXPECT_FALSE(TSlideshowWindow::FitsInMemory(0x7FFFFFFF, 0x7FFFFFFF));
}

// Runs the window on a simulated display and clock, so that its pixels can be read and its timer
// driven without waiting. Loader, window and files are made anew for each test.
class TSlideshowWindowTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        testenv::UsePixelMemory();
        m_dir = testenv::MakeScratchDir("slideshow");
        m_loader = std::make_unique<LoaderSrv>(GFileName((m_dir + "ImportExport.ini").c_str()));
        // Core gets a plain pointer and m_loader stays the owner, so the pointer must be taken
        // back before the loader is destroyed.
        Core::SetLoaderSrv(m_loader.get());
    }
    // The order matters: the window goes first, while the loader it reads through still exists,
    // then Core forgets the loader, and only then is it destroyed.
    void TearDown() override
    {
        m_window.reset();
        Core::SetLoaderSrv(nullptr);
        m_loader.reset();
        GuiFixture::TearDown();
    }
    // A binary PPM of the size whose pixel (x, y) has the colour of the function (0xRRGGBB).
    std::string WritePpm(const std::string& name, int w, int h,
                         const std::function<uint32_t(int, int)>& colour)
    {
        const std::string path = m_dir + name;
        std::ofstream out(path, std::ios::binary);
        // The header gives the format, the size and the highest channel value; after it come three
        // bytes for each pixel, row by row from the top.
        out << "P6\n" << w << " " << h << "\n255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint32_t c = colour(x, y);
                // The conversion to char keeps the low eight bits, so 0x123456 is written as the
                // bytes 12, 34 and 56.
                out << char(c >> 16) << char(c >> 8) << char(c);
            }
        return path;
    }
    // 40 x 30 pixels of one colour, so a single pixel at the centre of the screen tells which file
    // is shown.
    std::string Solid(const std::string& name, uint32_t colour)
    {
        return WritePpm(name, 40, 30, [colour](int, int) { return colour; });
    }
    // The window with the files, shown (not modally).
    TSlideshowWindow& Show(const std::vector<std::string>& files, int flags, bool loop)
    {
        // The new window replaces the one from an earlier call and destroys it, so a reference
        // returned before must not be used after the next Show.
        m_window = std::make_unique<TSlideshowWindow>(nullptr);
        for (const std::string& file : files)
            m_window->Files->Add(AnsiString(file.c_str()));
        // Files and settings are complete before the window is shown, because it puts up its first
        // picture at once.
        m_window->DisplayFlags = flags;
        m_window->Interval = 1000;
        m_window->Loop = loop;
        m_window->Show();
        Pump();
        return *m_window;
    }
    // Messages are handled and the window is painted before its pixels are read, so the shot shows
    // the result of the last key or tick.
    raster::OwnedSurface Screen()
    {
        Pump();
        UpdateWindow(m_window->GetHandle());
        return win32::ReadWindowPixels(m_window->GetHandle());
    }
    uint32_t Centre() { return PixelAt(Screen(), 960, 540); }
    // Hands the key code straight to the window's handler, with no shift key held.
    void Key(WORD key)
    {
        TShiftState none;
        m_window->FormKeyDown(m_window.get(), key, none);
        Pump();
    }
    // Moves the simulated clock on by 1000, the interval set in Show, which makes the timer fire
    // once; Pump then delivers it.
    void Tick()
    {
        m_clock.Advance(1000);
        Pump();
    }

    std::string m_dir;
    std::unique_ptr<LoaderSrv> m_loader;
    std::unique_ptr<TSlideshowWindow> m_window;
};

TEST_F(TSlideshowWindowTest, ATenByTenPictureEnlargedIsImageMagicksSixteenfoldSampleCentredOnBlack)
{
    // Red grows with x and green with y in steps of 25, up to 225, so each of the 100 pixels has
    // its own colour and a swapped or shifted one is noticed.
    const std::string file =
        WritePpm("ten.ppm", 10, 10,
                 [](int x, int y) { return uint32_t(x * 25) << 16 | uint32_t(y * 25) << 8 | 0x40; });
    const std::string sampled = m_dir + "sampled.ppm";
    int status = -1;
    // -sample repeats pixels without blending them, so 1600% turns each one into a block of 16 x
    // 16. That is what the window must show.
    testenv::RunCommand("convert-im6.q16 '" + file + "' -sample 1600% '" + sampled + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(sampled, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maximum = 0;
    in >> magic >> w >> h >> maximum;
    // Takes the single whitespace that ends the header. Left in place, it would shift all the
    // pixel bytes by one.
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(GPoint(w, h), GPoint(160, 160));
    std::vector<unsigned char> expected(size_t(w) * h * 3);
    in.read(reinterpret_cast<char*>(expected.data()), std::streamsize(expected.size()));

    TSlideshowWindow& window = Show({file}, TSlideshowWindow::kEnlarge, true);
    // The whole screen, the panel's strip included.
    EXPECT_EQ(window.GetClientWidth(), 1920);
    EXPECT_EQ(window.GetClientHeight(), 1080);
    EXPECT_EQ(window.GetPictureSize(), GPoint(10, 10));
    const raster::OwnedSurface screen = Screen();
    Save(screen, "slideshow-ten");
    // Mismatches are counted over all 25600 pixels, so a failure reports one number instead of
    // thousands of lines.
    int different = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const unsigned char* e = &expected[(size_t(y) * 160 + x) * 3];
            const uint32_t want = uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
            // The picture starts at (1920 - 160) / 2 = 880 and (1080 - 160) / 2 = 460.
            different += PixelAt(screen, 880 + x, 460 + y) != want;
        }
    EXPECT_EQ(different, 0);
    // Black all around.
    for (const GPoint& p : {GPoint(879, 540), GPoint(1040, 540), GPoint(960, 459), GPoint(960, 620),
                            GPoint(0, 0), GPoint(1919, 1079)})
        EXPECT_EQ(PixelAt(screen, p.x, p.y), 0u) << p.x << "," << p.y;
}

TEST_F(TSlideshowWindowTest, APictureAsLargeAsTheWindowShowsAtItsOwnSizeWhateverTheFlags)
{
    // Red follows x, green follows y and blue mixes both, so a picture moved or scaled by even one
    // pixel gives different colours.
    const auto pattern = [](int x, int y)
    { return uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | ((x ^ y) & 0xFF); };
    const std::string file = WritePpm("screen.ppm", 1920, 1080, pattern);
    // 0 to 3 are all the values two flag bits can have.
    for (int flags = 0; flags < 4; ++flags)
    {
        SCOPED_TRACE(flags);
        Show({file}, flags, true);
        const raster::OwnedSurface screen = Screen();
        int different = 0;
        // A grid of every seventh row and fifth column keeps the test quick and still compares 384
        // x 155 = 59520 points. It misses the bottom right corner, which is checked by itself
        // below.
        for (int y = 0; y < 1080; y += 7)
            for (int x = 0; x < 1920; x += 5)
                different += PixelAt(screen, x, y) != pattern(x, y);
        EXPECT_EQ(different, 0);
        EXPECT_EQ(PixelAt(screen, 1919, 1079), pattern(1919, 1079));
    }
}

TEST_F(TSlideshowWindowTest, PageUpOnTheFirstShowsTheLastAndPageDownAndTheTimerGoOn)
{
    // Red, green and blue stand for the first, second and third file in the checks below.
    const std::vector<std::string> files = {Solid("a.ppm", 0xFF0000), Solid("b.ppm", 0x00FF00),
                                            Solid("c.ppm", 0x0000FF)};
    TSlideshowWindow& window = Show(files, TSlideshowWindow::kShrink | TSlideshowWindow::kEnlarge, true);
    EXPECT_TRUE(window.GetTimer()->GetEnabled());
    EXPECT_EQ(window.GetTimer()->GetInterval(), 1000u);
    EXPECT_EQ(Centre(), 0xFF0000u) << "the first picture at once";
    // 33 is Page Up and 34 Page Down. With the first of three pictures shown the next index is 1,
    // and 1 - 2 + 3 = 2 is the last.
    Key(33);
    EXPECT_EQ(Centre(), 0x0000FFu) << "Page Up on the first: the last";
    // Counting back from the last gives index 1 whether the next index stands at 3 or has already
    // gone round to 0.
    Key(33);
    EXPECT_EQ(Centre(), 0x00FF00u);
    Key(34);
    EXPECT_EQ(Centre(), 0x0000FFu);
    // With loop the first follows the last.
    Key(34);
    EXPECT_EQ(Centre(), 0xFF0000u);
    // The timer steps forward just as Page Down does, and it must still be running after the keys
    // were used.
    Tick();
    EXPECT_EQ(Centre(), 0x00FF00u);
    EXPECT_TRUE(window.GetTimer()->GetEnabled());
    // Other keys do nothing.
    Key('A');
    EXPECT_EQ(Centre(), 0x00FF00u);
    EXPECT_TRUE(window.GetVisible());
}

TEST_F(TSlideshowWindowTest, WithoutLoopTheWindowClosesOnceTheLastPictureHadItsTime)
{
    // The second tick finds no further file, so the last picture stays for its full interval
    // before the window closes.
    TSlideshowWindow& window = Show({Solid("a.ppm", 0xFF0000), Solid("b.ppm", 0x00FF00)}, 1, false);
    EXPECT_EQ(Centre(), 0xFF0000u);
    Tick();
    EXPECT_EQ(Centre(), 0x00FF00u);
    EXPECT_TRUE(window.GetVisible());
    Tick();
    EXPECT_FALSE(window.GetVisible());
    EXPECT_FALSE(window.GetTimer()->GetEnabled()) << "closing stops the timer";
}

TEST_F(TSlideshowWindowTest, MissingBrokenAndForgedHugeFilesArePassedOver)
{
    // The file formats refuse such sizes themselves; a reader that does not must not have the
    // window allocate 2^32 bytes (none in 32 bits) or decode.
    class ForgingLoader : public LoaderSrv
    {
      public:
        using LoaderSrv::LoaderSrv;
        // A name with "forged" in it gets the invented size and is reported as read; other files
        // go to the real loader.
        bool ReadImageInfo(const GFileName& name, Thumbnail& record, bool preview, const GPoint& box,
                           unsigned char* pixels) override
        {
            if (std::string(name.GetData()).find("forged") == std::string::npos)
                return LoaderSrv::ReadImageInfo(name, record, preview, box, pixels);
            record.width = 65536;
            record.height = 16384;
            // A call with preview set asks for the pixels, so it counts as a decode. A call for
            // the size alone does not.
            decodes += preview ? 1 : 0;
            return true;
        }
        int decodes = 0;
    };
    // This loader lives on the stack, so both the window and Core must let go of it before the
    // test ends.
    ForgingLoader loader(GFileName((m_dir + "ImportExport.ini").c_str()));
    const std::string forged = m_dir + "forged.ppm";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the window reads it.
    std::ofstream(forged, std::ios::binary) << "P6\n65536 16384\n255\n";
    const std::string broken = m_dir + "broken.ppm";
    // The header promises 40 x 30 x 3 = 3600 bytes, but three follow.
    std::ofstream(broken, std::ios::binary) << "P6\n40 30\n255\nabc";
    const std::string text = m_dir + "text.jpg";
    std::ofstream(text) << "no picture";
    Core::SetLoaderSrv(&loader);
    const std::string good = Solid("good.ppm", 0x123456);
    TSlideshowWindow& window =
        Show({m_dir + "missing.ppm", forged, broken, text, good}, TSlideshowWindow::kShrink, true);
    EXPECT_EQ(window.GetPictureSize(), GPoint(40, 30));
    EXPECT_EQ(Centre(), 0x123456u);
    // The good file has index 4, so the next index is 5, the number of files: it goes round only
    // when the next picture is looked for.
    EXPECT_EQ(window.GetNextIndex(), 5);
    // The next tick goes round the others to the good one again.
    Tick();
    EXPECT_EQ(Centre(), 0x123456u);
    EXPECT_EQ(window.GetNextIndex(), 5);

    // None readable: black, and each file tried once per tick; without loop the end closes it.
    TSlideshowWindow& none = Show({forged, text}, TSlideshowWindow::kShrink, true);
    // No pixels are held when no file could be read, and the window has to paint black without
    // them.
    EXPECT_EQ(none.GetPixels(), nullptr);
    EXPECT_EQ(Centre(), 0u);
    // The search began at 0, tried both files and is back at 0. It stops after one round, since
    // with loop and no readable file it would otherwise go on without end.
    EXPECT_EQ(none.GetNextIndex(), 0);
    Tick();
    EXPECT_TRUE(none.GetVisible());
    TSlideshowWindow& ends = Show({forged, text}, TSlideshowWindow::kShrink, false);
    // Without loop the search meets the end of the list while the window is being shown, so it is
    // closed before the first tick.
    EXPECT_FALSE(ends.GetVisible());
    EXPECT_EQ(loader.decodes, 0) << "the forged picture is never decoded";
    // The window is destroyed before its loader is replaced, and Core gets the fixture's loader
    // back before the local one goes out of scope.
    m_window.reset();
    Core::SetLoaderSrv(m_loader.get());
}

TEST_F(TSlideshowWindowTest, EscapeEnterSpaceAndAnyMouseButtonEndIt)
{
    const std::string file = Solid("a.ppm", 0xFF0000);
    // The key codes are 27 for Escape, 13 for Enter and 32 for Space. Each needs a new window,
    // because the one before has been closed.
    for (WORD key : {WORD(27), WORD(13), WORD(32)})
    {
        TSlideshowWindow& window = Show({file}, 1, true);
        Key(key);
        EXPECT_FALSE(window.GetVisible()) << key;
        EXPECT_FALSE(window.GetTimer()->GetEnabled());
    }
    for (int button : {1, 2, 3})
    {
        TSlideshowWindow& window = Show({file}, 1, true);
        // The press alone must end the show; the check comes before the button is released.
        m_display->InjectButton(400, 300, button, true);
        Pump();
        EXPECT_FALSE(window.GetVisible()) << button;
        // The button is let go on the simulated display, so it is not still held down when the
        // next window opens.
        m_display->InjectButton(400, 300, button, false);
        Pump();
    }
}

} // namespace
