// The skinned slider: clamping and callbacks, the wheel and arrow keys, pressing, dragging and the
// double click, the bounds that leave the thumb no room, and its pixels against its two images.
#include "GcTrackBar.h"
#include "BoundedChild.h"
#include "GExSkinFile.h"
#include "GcComponentClasses.h"
#include "GuiHost.h"
#include "GuiTestSupport.h"
#include "ScopedGuiHost.h"
#include "SkinsFolder.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TestEnv.h"

#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The skins folder that holds the generated images; empty when they are not built.
std::string SkinsFolderWithImages()
{
    const std::string skins = testenv::SkinsFolder();
    if (skins.empty() || !std::filesystem::exists(skins + "TrackBarRail.bmp"))
        return std::string();
    return skins;
}

struct Change
{
    int pos;
    bool dragging;
    bool operator==(const Change&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Change& c)
{
    return out << "{" << c.pos << (c.dragging ? ", dragging}" : "}");
}

class Recorder : public GcTrackBar::ChangeCallback
{
  public:
    explicit Recorder(std::vector<Change>* changes) : m_changes(changes) {}
    void Invoke(GcTrackBar* bar, bool dragging) override { m_changes->push_back({bar->GetPos(), dragging}); }

  private:
    std::vector<Change>* m_changes;
};

// The thumb image is 11 pixels wide: a bar 111 wide gives one value per pixel over 0..100.
constexpr int kBarX = 20;
constexpr int kBarY = 30;
constexpr int kBarWidth = 111;
constexpr int kBarHeight = 20;

class GcTrackBarTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        const std::string skins = SkinsFolderWithImages();
        if (skins.empty())
            GTEST_SKIP() << "the generated skin set is not built";
        m_toolkit.SkinsFolder(skins);
        m_bar = std::make_unique<GcTrackBar>(nullptr);
        m_bar->SetOnChange(new Recorder(&m_changes));
        m_bar->SetParentWindow(m_host.get());
        m_bar->SetBounds(kBarX, kBarY, kBarWidth, kBarHeight);
        m_bar->Show();
        Pump();
    }
    void TearDown() override
    {
        m_bar.reset();
        GuiFixture::TearDown();
    }

    void SendToBar(UINT msg, WPARAM wParam) { SendMessageA(m_bar->GetPeer()->GetHandle(), msg, wParam, 0); }
    // Pointer input at a point of the bar's client area.
    void PressAt(int x) { Press(kBarX + x, kBarY + 10); }
    void MoveTo(int x) { Move(kBarX + x, kBarY + 10); }
    void ReleaseAt(int x) { Release(kBarX + x, kBarY + 10); }

    guitest::ScopedGuiHost m_toolkit;
    std::unique_ptr<GcTrackBar> m_bar;
    std::vector<Change> m_changes;
};

TEST_F(GcTrackBarTest, SetPosClampsAndReportsOnlyARealChange)
{
    EXPECT_EQ(m_bar->GetPos(), 50);
    EXPECT_EQ(m_bar->GetThumbPos(), GPoint(50, 2));
    m_bar->SetPos(150, true);
    EXPECT_EQ(m_bar->GetPos(), 100);
    EXPECT_EQ(m_bar->GetThumbPos(), GPoint(100, 2));
    EXPECT_EQ(m_changes, (std::vector<Change>{{100, false}}));
    m_bar->SetPos(150, true);
    EXPECT_EQ(m_changes.size(), 1u);

    m_bar->SetPos(-7, false);
    EXPECT_EQ(m_bar->GetPos(), 0);
    EXPECT_EQ(m_bar->GetThumbPos(), GPoint(0, 2));
    EXPECT_EQ(m_changes.size(), 1u);

    // New bounds are only stored: the position waits for the next change.
    m_bar->SetMin(-100);
    m_bar->SetMax(300);
    EXPECT_EQ(m_bar->GetPos(), 0);
    EXPECT_EQ(m_bar->GetThumbPos(), GPoint(0, 2));
    m_bar->SetPos(200, true);
    EXPECT_EQ(m_bar->GetThumbPos(), GPoint(75, 2));
    EXPECT_EQ(m_changes.back(), (Change{200, false}));
}

TEST_F(GcTrackBarTest, WheelAndArrowKeysMoveOneStepPerMessage)
{
    struct Case
    {
        UINT msg;
        WPARAM wParam;
        int pos;
    };
    const Case cases[] = {
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 51},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 960), 52}, // eight notches still one step
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 51},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-600)), 50},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 49},
        {CN_KEYDOWN, VK_RIGHT, 50},
        {CN_KEYDOWN, VK_UP, 51},
        {CN_KEYDOWN, VK_LEFT, 50},
        {CN_KEYDOWN, VK_DOWN, 49},
    };
    for (const Case& c : cases)
    {
        m_changes.clear();
        SendToBar(c.msg, c.wParam);
        EXPECT_EQ(m_bar->GetPos(), c.pos) << c.msg << " " << c.wParam;
        EXPECT_EQ(m_changes, (std::vector<Change>{{c.pos, false}})) << c.msg << " " << c.wParam;
    }
    m_changes.clear();
    SendToBar(CN_KEYDOWN, VK_HOME);
    EXPECT_EQ(m_bar->GetPos(), 49);
    EXPECT_TRUE(m_changes.empty());

    // At the end of the range nothing moves and nothing is reported.
    m_bar->SetPos(100, false);
    m_changes.clear();
    SendToBar(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    SendToBar(CN_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(m_bar->GetPos(), 100);
    EXPECT_TRUE(m_changes.empty());
}

TEST_F(GcTrackBarTest, KeysTypedAndTheWheelTurnedReachTheFocusedBar)
{
    m_bar->SetFocus();
    Pump();
    ASSERT_TRUE(m_bar->IsFocused());
    m_display->InjectKey(VK_RIGHT, true);
    m_display->InjectKey(VK_RIGHT, false);
    m_display->InjectKey(VK_DOWN, true);
    m_display->InjectKey(VK_DOWN, false);
    m_display->InjectKey(VK_DOWN, true);
    m_display->InjectKey(VK_DOWN, false);
    Pump();
    EXPECT_EQ(m_bar->GetPos(), 49);
    EXPECT_EQ(m_changes, (std::vector<Change>{{51, false}, {50, false}, {49, false}}));
    // A wheel turned over the bar: three notches in one event are one step.
    m_display->InjectWheel(kHostX + kBarX + 50, kHostY + kBarY + 10, 360);
    Pump();
    EXPECT_EQ(m_bar->GetPos(), 50);
}

TEST_F(GcTrackBarTest, PressRecordsTheStartAndDraggingReportsEveryValue)
{
    // The pointer holds the thumb by its middle: x 5 is value 0.
    PressAt(0);
    Pump();
    EXPECT_EQ(m_bar->GetPos(), 0);
    EXPECT_EQ(m_bar->GetStartPos(), 0);
    EXPECT_TRUE(m_bar->IsFocused());
    EXPECT_EQ(m_changes, (std::vector<Change>{{0, true}}));

    MoveTo(35);
    Pump();
    MoveTo(35); // no new value, no report
    Pump();
    MoveTo(500); // far outside: the grab keeps the pointer, the value stops at the maximum
    Pump();
    MoveTo(90);
    Pump();
    ReleaseAt(90);
    Pump();
    EXPECT_EQ(m_changes, (std::vector<Change>{{0, true}, {30, true}, {100, true}, {85, true}, {85, false}}));
    EXPECT_EQ(m_bar->GetStartPos(), 0);
    EXPECT_EQ(m_bar->GetThumbPos(), GPoint(85, 2));

    // A move without the button does nothing.
    m_changes.clear();
    MoveTo(20);
    Pump();
    EXPECT_TRUE(m_changes.empty());
    EXPECT_EQ(m_bar->GetPos(), 85);
}

TEST_F(GcTrackBarTest, DoubleClickEndsAtTheDefault)
{
    m_bar->SetPos(80, false);
    PressAt(25);
    ReleaseAt(25);
    m_clock.Advance(100);
    PressAt(25);
    ReleaseAt(25);
    Pump();
    EXPECT_EQ(m_bar->GetPos(), 50);
    // The first press moved the thumb; the second goes to the default without moving it again;
    // each release ends a drag.
    EXPECT_EQ(m_changes, (std::vector<Change>{{20, true}, {20, false}, {50, false}, {50, false}}));
    EXPECT_EQ(m_bar->GetStartPos(), 20);
}

TEST_F(GcTrackBarTest, NoRoomToMoveNeitherCrashesNorMovesTheThumb)
{
    struct Case
    {
        int min, max, width;
    };
    // Bounds that meet; a bar as wide as its thumb; one narrower than its thumb.
    const Case cases[] = {{20, 20, kBarWidth}, {0, 100, 11}, {0, 100, 6}};
    for (const Case& c : cases)
    {
        m_bar->SetMin(c.min);
        m_bar->SetMax(c.max);
        m_bar->SetBounds(kBarX, kBarY, c.width, kBarHeight);
        m_bar->SetPos(c.max, false);
        EXPECT_EQ(m_bar->GetThumbPos(), GPoint(0, 2)) << c.width;
        m_changes.clear();
        PressAt(c.width - 1);
        MoveTo(c.width / 2);
        ReleaseAt(c.width / 2);
        Pump();
        EXPECT_EQ(m_bar->GetPos(), c.min) << c.width;
        EXPECT_EQ(m_bar->GetThumbPos(), GPoint(0, 2)) << c.width;
        SendToBar(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
        EXPECT_EQ(m_bar->GetThumbPos(), GPoint(0, 2)) << c.width;
        const raster::OwnedSurface shot = Shot(); // paints without trouble
        EXPECT_EQ(shot.width, kHostW);
    }
}

TEST_F(GcTrackBarTest, TemplateValuesAreStoredAsGiven)
{
    struct Case
    {
        const char* xml;
        int min, max, pos, defPos;
    };
    const Case cases[] = {
        {"<Component class='TrackBar' Pos='30'/>", 0, 100, 30, 30},
        {"<Component class='TrackBar' Min='-5' Max='5' Pos='2' DefPos='-1'/>", -5, 5, 2, -1},
        {"<Component class='TrackBar' DefPos='70'/>", 0, 100, 50, 70},
        // Not clamped when read.
        {"<Component class='TrackBar' Max='10' Pos='40'/>", 0, 10, 40, 40},
    };
    for (const Case& c : cases)
    {
        TiXmlDocument doc;
        doc.Parse(c.xml);
        std::unique_ptr<GcComponent> made(CreateComponentOfClass("TrackBar", nullptr));
        auto* bar = dynamic_cast<GcTrackBar*>(made.get());
        ASSERT_NE(bar, nullptr);
        GDlgCompPtrMap names;
        ASSERT_TRUE(bar->LoadFromXml(doc.RootElement(), names)) << c.xml;
        EXPECT_EQ(bar->GetMin(), c.min) << c.xml;
        EXPECT_EQ(bar->GetMax(), c.max) << c.xml;
        EXPECT_EQ(bar->GetPos(), c.pos) << c.xml;
        EXPECT_EQ(bar->GetDefPos(), c.defPos) << c.xml;
    }
}

// A skin image of the bar that is missing, damaged, a pipe or a device fails the construction
// (and so the start-up) at once, with one message that names the file.
TEST_F(GcTrackBarTest, ImagesThatCannotBeReadFailTheConstructionNamingTheFile)
{
    const std::string rail = g_guiHost.GetSkinsFolder().GetData() + std::string("TrackBarRail.bmp");
    const std::string skins = testenv::MakeScratchDir("trackbar") + "skins/";
    std::filesystem::create_directories(skins);
    guitest::ScopedGuiHost folder;
    folder.SkinsFolder(skins);
    struct Case
    {
        const char* what;
        std::function<void()> make; // puts the thumb image in place; the rail is a good one
        const char* said;
    } const cases[] = {
        {"missing", [] {}, "is missing"},
        {"damaged",
         [&] { ASSERT_TRUE(testenv::WriteFile(skins + "TrackBarThumb.bmp", "this is no bitmap at all")); },
         "not a bitmap file"},
        {"a pipe", [&] { ASSERT_EQ(mkfifo((skins + "TrackBarThumb.bmp").c_str(), 0600), 0); },
         "is a named pipe, not a regular file"},
        {"a device", [&] { ASSERT_EQ(symlink("/dev/zero", (skins + "TrackBarThumb.bmp").c_str()), 0); },
         "is a character device, not a regular file"},
    };
    std::filesystem::copy_file(rail, skins + "TrackBarRail.bmp");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(skins + "TrackBarThumb.bmp");
        c.make();
        const int result = testenv::RunBounded(
            [&]
            {
                try
                {
                    GcTrackBar bar(nullptr);
                    return 1;
                }
                catch (const GExSkinFile& e)
                {
                    const std::string message = e.GetMessage().GetData();
                    if (std::string(e.GetFileName().GetData()) != skins + "TrackBarThumb.bmp")
                        return 2;
                    if (message.find("\"" + skins + "TrackBarThumb.bmp\"") == std::string::npos ||
                        message.find(c.said) == std::string::npos)
                        return 3;
                    return 0;
                }
            });
        EXPECT_EQ(result, 0);
    }
}

TEST_F(GcTrackBarTest, PixelsAreTheRailAndThumbOverTheBackground)
{
    const GColor background(40, 90, 160, 255);
    m_bar->SetBackgroundColor(background);
    m_bar->SetPos(30, false);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "trackbar");
    TBitmap rail;
    TBitmap thumb;
    rail.LoadFromFile(AnsiString((g_guiHost.GetSkinsFolder() + "TrackBarRail.bmp").GetData()));
    thumb.LoadFromFile(AnsiString((g_guiHost.GetSkinsFolder() + "TrackBarThumb.bmp").GetData()));
    ASSERT_EQ(rail.GetWidth(), 14);
    ASSERT_EQ(rail.GetHeight(), 5);
    // 0xRRGGBB of an image pixel; magenta is the see-through key.
    auto rgb = [](TBitmap& b, int x, int y)
    {
        const uint32_t c = static_cast<uint32_t>(b.GetCanvas()->GetPixels(x, y));
        return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    };
    const uint32_t back = background.GetRGB() & 0xFFFFFF;
    const int thumbX = m_bar->GetThumbPos().x;
    ASSERT_EQ(thumbX, 30);
    int wrong = 0;
    int railSeen = 0;
    for (int y = 0; y < kBarHeight; ++y)
        for (int x = 0; x < kBarWidth; ++x)
        {
            uint32_t expected = back;
            if (y >= 7 && y < 12)
            {
                const int column = x < 7 ? x : x >= kBarWidth - 7 ? x - (kBarWidth - 7) + 7 : 6;
                const uint32_t r = rgb(rail, column, y - 7);
                if (r != 0xFF00FF)
                {
                    expected = r;
                    ++railSeen;
                }
            }
            if (x >= thumbX && x < thumbX + thumb.GetWidth() && y >= 2 && y < 2 + thumb.GetHeight())
            {
                const uint32_t t = rgb(thumb, x - thumbX, y - 2);
                if (t != 0xFF00FF)
                    expected = t;
            }
            const uint32_t actual = PixelAt(shot, kBarX + x, kBarY + y);
            if (actual != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " is " << actual << " not "
                              << expected;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(railSeen, kBarWidth);
}

} // namespace
