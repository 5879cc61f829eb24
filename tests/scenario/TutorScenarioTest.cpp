// The task assistant in the real program, on a photo (ImageMagick's rose enlarged eight times to a
// JPEG): Tasks > Task Assistant shows the panel on "Optimize" with its three categories, "Edit" and
// "Creative" with their two; the link "Optimize exposure" opens the lighting page, whose shadow
// slider at -40 shows the photo as the colour balance with the shadows' red, green and blue at -40
// (the effect test driver's result on the photo's own pixels); Apply leaves one undo step and Undo
// gives the photo back exactly. The colour page's grey wheel centre gives the photo back (its three
// gammas at the wheel's brightness, 1); the sharpness page opens with "Hard" down and "Light" shows
// the photo sharpened lightly; the red-eye page opens with its third brush button down, paints
// with a larger brush than its first and Cancel gives the photo back. A page applied while another
// picture is active ends only its own picture's page; a second start with "-assi 9 photo.jpg"
// opens the photo on the red-eye page. On a 640 x 480 photo the picture-format pages: "333" typed
// as the width with the ratio kept scales to 333 x 250 on Apply, shown whole, and Undo gives the
// photo back; "16:9" at "Top left" makes 853 x 480, cropped 640 x 360, and Cancel keeps the size; two
// left turns and Cancel leave the photo, applied they undo in one step; a rectangle dragged on the
// crop page and Apply crop to it.
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

namespace
{

using scenario::Box;
using scenario::NearColour;

constexpr int kWidth = 560, kHeight = 368;
constexpr int kTasksMenu = 389, kFirstItem = 11;
// The panel's colours: its bars, a tab or button that is down, a category's header.
constexpr uint32_t kBar = 0xF5F5F5, kDown = 0x7BBAEA, kCategoryHeader = 0xEDF2F9, kDownBrush = 0xD3E4F9;
// Places in the panel, from the top left of its header (the layout of its templates).
constexpr int kTabY = 15, kOptimizeTabX = 50, kEditTabX = 142, kCreativeTabX = 234;
constexpr int kLinkX = 60, kOptimizeExposureY = 72, kOptimizeColorY = 128, kRemoveRedEyesY = 150,
              kCorrectFocusY = 207;
constexpr int kShadowBarX = 88, kShadowBarY = 131;
constexpr int kWheelX = 72, kWheelY = 276, kWheelRadius = 64;
constexpr int kSharpLightY = 189, kSharpHardY = 266, kSharpButtonX = 58;
constexpr int kBrushButtonY = 105, kBrushButtonX[4] = {32, 72, 112, 152};
constexpr int kApplyX = 50, kCancelX = 140, kFooterMiddle = 15;
// The track bar's thumb is 11 pixels wide on a bar of 121: a press 38 pixels in puts it at the
// position (38 - 5) * 200 / 110 - 100 = -40.
constexpr int kShadowMinus40 = 38;

// Where the panel stands: the top left of its header and the top of its footer.
struct Panel
{
    int x = -1, top = -1, footer = -1;
    bool Found() const { return x >= 0 && footer > top; }
};

// The rows of the main window in which at least 270 pixels in a row have the bars' colour.
Panel FindPanel(const raster::Surface& s, const scenario::TopWindow& main)
{
    Panel p;
    for (int y = main.y + 40; y < main.y + main.height - 2; ++y)
    {
        int run = 0;
        for (int x = main.x; x < main.x + main.width; ++x)
        {
            run = (s.Row(y)[x] & 0xFFFFFF) == kBar ? run + 1 : 0;
            if (run == 270)
            {
                if (p.top < 0)
                {
                    p.top = y;
                    p.x = x - 269;
                }
                // The bottom bar's last row; its top is 29 rows above.
                p.footer = y - 29;
                break;
            }
        }
    }
    if (p.footer <= p.top + 60)
        return Panel();
    return p;
}

// What the screen shows at a moment: the settled screen, the panel and the photo's pixels.
struct View
{
    raster::OwnedSurface screen;
    Panel panel;
    Box box;
    raster::OwnedSurface photo;
    uint32_t At(int x, int y) const { return screen.Row(panel.top + y)[panel.x + x] & 0xFFFFFF; }
    bool MenuShown() const
    {
        for (int x : {20, 112, 204})
            if (NearColour(At(x, 8), kDown, 4))
                return true;
        return false;
    }
    // The number of category headers shown down the menu.
    int CategoryHeaders() const
    {
        int bands = 0;
        bool inside = false;
        for (int y = 30; y < panel.footer - panel.top; ++y)
        {
            const bool header = NearColour(At(200, y), kCategoryHeader, 2);
            if (header && !inside)
                ++bands;
            inside = header;
        }
        return bands;
    }
};

bool SamePhoto(const raster::Surface& a, const raster::Surface& b)
{
    if (a.width != b.width || a.height != b.height || a.width == 0)
        return false;
    return scenario::SamePixels(a, b, Box{0, 0, a.width, a.height});
}

// Pixels further than the tolerance from the other picture's.
int Differing(const raster::Surface& a, const raster::Surface& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height + 1;
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            n += !NearColour(a.Row(y)[x] & 0xFFFFFF, b.Row(y)[x] & 0xFFFFFF, tolerance);
    return n;
}

// The rows of a column in which the two pictures differ.
int ChangedRows(const raster::Surface& a, const raster::Surface& b, int column)
{
    int rows = 0;
    for (int y = 0; y < std::min(a.height, b.height); ++y)
        rows += (a.Row(y)[column] & 0xFFFFFF) != (b.Row(y)[column] & 0xFFFFFF);
    return rows;
}

class TutorScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("tutor"), "1280x1024x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(scenario::MakeRosePhoto(S().Home() + "rose.jpg")) << "ImageMagick made no rose";
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const View& v, const std::string& step) { EXPECT_TRUE(S().Keep(v.screen, "tutor-" + step)); }

    void StartProgram(const std::vector<std::string>& args)
    {
        m_program = S().Start(args);
        ASSERT_GT(m_program, 0);
        m_main = S().WaitForWindow(
            [](const scenario::TopWindow& w) { return w.width >= 900 && w.height >= 600; }, 15000);
        ASSERT_NE(m_main.id, 0u) << "no main window";
        ASSERT_TRUE(scenario::WaitFor([&] { return FindPhoto(S().Screen(), 40).Width() > 0; }, 10000))
            << "no picture shown";
    }
    // Waits until the screen shows no change for a moment; the screen then.
    raster::OwnedSurface Settled()
    {
        raster::OwnedSurface last = S().Screen();
        for (int i = 0; i < 25; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            raster::OwnedSurface now = S().Screen();
            if (scenario::SamePixels(now, last, Box{0, 0, now.width, now.height}))
                return now;
            last = std::move(now);
        }
        return last;
    }
    // The picture in the picture area right of the panel (or of where it would stand).
    Box FindPhoto(const raster::Surface& s, int fromLeft)
    {
        const Box area{m_main.x + fromLeft, m_main.y + 115, m_main.x + m_main.width - 4,
                       m_main.y + m_main.height - scenario::kBelowPictureArea};
        return scenario::PictureBox(s, area, 0);
    }
    // The screen once it settles, with the mouse at the empty end of the menu bar: off the panel
    // and the picture area, where a tool's outline would follow it.
    View Look()
    {
        S().MoveTo(m_main.x + 1000, m_main.y + 34);
        View v;
        v.screen = Settled();
        v.panel = FindPanel(v.screen, m_main);
        v.box = FindPhoto(v.screen, v.panel.Found() ? v.panel.x - m_main.x + 290 : 40);
        v.photo = raster::OwnedSurface(v.box.Width(), v.box.Height(), 0);
        for (int y = 0; y < v.box.Height(); ++y)
            for (int x = 0; x < v.box.Width(); ++x)
                v.photo.Row(y)[x] = 0xFF000000u | (v.screen.Row(v.box.top + y)[v.box.left + x] & 0xFFFFFF);
        return v;
    }
    // Tasks > Task Assistant; the view once the panel shows.
    View OpenAssistant()
    {
        // The window may still be settling after its start: the menu is asked again.
        scenario::TopWindow menu;
        for (int attempt = 0; attempt < 3 && !menu.id; ++attempt)
            menu = S().OpenMenu(m_main, kTasksMenu);
        EXPECT_NE(menu.id, 0u) << "the Tasks menu did not open";
        if (menu.id)
        {
            S().ClickMenuItem(menu, kFirstItem);
            scenario::WaitFor([&] { return FindPanel(S().Screen(), m_main).Found(); }, 5000);
        }
        return Look();
    }
    // A click at a place of the panel as the view shows it; the view after it.
    View ClickIn(const View& v, int x, int y)
    {
        S().Click(v.panel.x + x, v.panel.top + y);
        return Look();
    }
    View ClickFooter(const View& v, int x)
    {
        return ClickIn(v, x, v.panel.footer - v.panel.top + kFooterMiddle);
    }
    // A drag of the left button across the photo, in photo coordinates.
    View Stroke(const View& v, int x0, int y0, int x1, int y1)
    {
        S().Drag(v.box.left + x0, v.box.top + y0, v.box.left + x1, v.box.top + y1, 10);
        return Look();
    }
    // The driver's result of the effect with the parameters on the photo.
    raster::OwnedSurface DriverResult(const raster::Surface& photo, int effect, const std::string& params)
    {
        const std::string in = S().Home() + "driver-in.png", out = S().Home() + "driver-out.png",
                          ini = S().Home() + "driver.ini";
        raster::OwnedSurface result;
        if (!display::SavePng(photo, in, display::PngAlpha::Opaque) ||
            !testenv::WriteFile(ini, "[Params]\n" + params))
            return result;
        int status = -1;
        const std::string log =
            testenv::RunCommand(std::string(FXDRIVER_PATH) + " --effect " + std::to_string(effect) +
                                    " --params '" + ini + "' '" + in + "' '" + out + "' 2>&1",
                                &status);
        EXPECT_EQ(status, 0) << log;
        display::LoadPng(out, result);
        return result;
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
    pid_t m_program = 0;
    scenario::TopWindow m_main;
};

TEST_F(TutorScenario, TheMenuItsTabsAndTheLightingPage)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram({"rose.jpg"}));
    View menu = OpenAssistant();
    ASSERT_TRUE(menu.panel.Found()) << "no task-assistant panel";
    Keep(menu, "menu");
    // "Optimize" is down, with its three categories; the photo at 100 % beside the panel.
    EXPECT_TRUE(NearColour(menu.At(20, 8), kDown, 4));
    EXPECT_EQ(menu.CategoryHeaders(), 3);
    ASSERT_EQ(menu.box.Width(), kWidth) << "the photo is not shown at 100 % beside the panel";
    ASSERT_EQ(menu.box.Height(), kHeight);
    const View edit = ClickIn(menu, kEditTabX, kTabY);
    Keep(edit, "menu-edit");
    EXPECT_EQ(edit.CategoryHeaders(), 2);
    EXPECT_TRUE(NearColour(edit.At(112, 8), kDown, 4));
    EXPECT_FALSE(NearColour(edit.At(20, 8), kDown, 4));
    const View creative = ClickIn(edit, kCreativeTabX, kTabY);
    EXPECT_EQ(creative.CategoryHeaders(), 2);
    EXPECT_TRUE(NearColour(creative.At(204, 8), kDown, 4));
    const View start = ClickIn(creative, kOptimizeTabX, kTabY);
    EXPECT_EQ(start.CategoryHeaders(), 3);

    // "Optimize exposure" opens the lighting page: the tabs go, the photo stays as it is.
    const View page = ClickIn(start, kLinkX, kOptimizeExposureY);
    Keep(page, "page2");
    ASSERT_TRUE(page.panel.Found());
    EXPECT_FALSE(page.MenuShown());
    EXPECT_TRUE(SamePhoto(page.photo, start.photo));

    // The shadows' slider at -40: the colour balance with the shadows' three channels at -40.
    const View shadows = ClickIn(page, kShadowBarX + kShadowMinus40, kShadowBarY);
    Keep(shadows, "page2-shadows");
    const raster::OwnedSurface expected =
        DriverResult(start.photo, 41, "LowRed=Int[1]:-40\nLowGreen=Int[1]:-40\nLowBlue=Int[1]:-40\n");
    ASSERT_EQ(expected.width, kWidth);
    EXPECT_FALSE(SamePhoto(shadows.photo, start.photo)) << "the photo did not follow the slider";
    EXPECT_LE(Differing(shadows.photo, expected, 1), kWidth * kHeight / 1000);
    // Another value would show otherwise: the driver's result at -20 is not what shows.
    const raster::OwnedSurface other =
        DriverResult(start.photo, 41, "LowRed=Int[1]:-20\nLowGreen=Int[1]:-20\nLowBlue=Int[1]:-20\n");
    EXPECT_GT(Differing(shadows.photo, other, 1), kWidth * kHeight / 50);

    // Apply: the menu comes back and the photo keeps the change; one Undo gives it back exactly.
    const View applied = ClickFooter(shadows, kApplyX);
    EXPECT_TRUE(applied.MenuShown());
    EXPECT_TRUE(SamePhoto(applied.photo, shadows.photo));
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(SamePhoto(Look().photo, start.photo)) << "Undo did not give the photo back";
    // That was the only step: a second Undo changes nothing.
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(SamePhoto(Look().photo, start.photo));
}

TEST_F(TutorScenario, TheColourSharpnessAndRedEyePages)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram({"rose.jpg"}));
    const View start = OpenAssistant();
    ASSERT_TRUE(start.panel.Found()) << "no task-assistant panel";
    ASSERT_EQ(start.box.Width(), kWidth);

    // The colour page: a red of the wheel's rim tints the photo, its grey centre (saturation 0)
    // sets red, green and blue to its brightness, 1, and the photo is as it was.
    const View colour = ClickIn(start, kLinkX, kOptimizeColorY);
    const View tinted = ClickIn(colour, kWheelX + kWheelRadius - 4, kWheelY);
    Keep(tinted, "page3");
    EXPECT_FALSE(SamePhoto(tinted.photo, start.photo)) << "the wheel's red did not tint the photo";
    // The wheel's grey is its very centre, the middle of its coloured disc.
    Box disc;
    for (int y = kWheelY - kWheelRadius - 2; y < kWheelY + kWheelRadius + 2; ++y)
        for (int x = kWheelX - kWheelRadius - 2; x < kWheelX + kWheelRadius + 2; ++x)
        {
            const uint32_t p = tinted.At(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            if (std::max({r, g, b}) - std::min({r, g, b}) > 60)
                disc.Widen(x, y);
        }
    ASSERT_EQ(disc.Width(), disc.Height()) << "no round wheel";
    const View grey = ClickIn(tinted, (disc.left + disc.right - 1) / 2, (disc.top + disc.bottom - 1) / 2);
    EXPECT_TRUE(SamePhoto(grey.photo, start.photo)) << "the grey of the wheel is not neutral";
    const View back = ClickFooter(grey, kCancelX);
    ASSERT_TRUE(back.MenuShown());

    // The sharpness page opens with "Hard" down; "Light" shows the light sharpening.
    const View hard = ClickIn(back, kLinkX, kCorrectFocusY);
    Keep(hard, "page4");
    EXPECT_TRUE(NearColour(hard.At(kSharpButtonX - 40, kSharpHardY), kDown, 4));
    EXPECT_FALSE(NearColour(hard.At(kSharpButtonX - 40, kSharpLightY), kDown, 4));
    const raster::OwnedSurface strong = DriverResult(start.photo, 13, "Sharp=Int[1]:2\n");
    EXPECT_LE(Differing(hard.photo, strong, 1), kWidth * kHeight / 1000);
    const View light = ClickIn(hard, kSharpButtonX, kSharpLightY);
    Keep(light, "page4-light");
    EXPECT_TRUE(NearColour(light.At(kSharpButtonX - 40, kSharpLightY), kDown, 4));
    EXPECT_LE(Differing(light.photo, DriverResult(start.photo, 13, "Sharp=Int[1]:0\n"), 1),
              kWidth * kHeight / 1000);
    EXPECT_GT(Differing(light.photo, strong, 1), kWidth * kHeight / 100);
    const View menuAgain = ClickFooter(light, kCancelX);
    EXPECT_TRUE(SamePhoto(menuAgain.photo, start.photo));

    // The red-eye page: the third brush button down; its brush paints a wider band over the petals
    // than the first button's; Cancel gives the photo back.
    const View redEyes = ClickIn(menuAgain, kLinkX, kRemoveRedEyesY);
    Keep(redEyes, "page1");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(NearColour(redEyes.At(kBrushButtonX[i] - 12, kBrushButtonY - 12), kDownBrush, 8), i == 2)
            << "brush button " << i + 1;
    const View wide = Stroke(redEyes, 250, 200, 350, 200);
    const View first = ClickIn(wide, kBrushButtonX[0], kBrushButtonY);
    const View narrow = Stroke(first, 250, 120, 350, 120);
    const int wideBand = ChangedRows(start.photo, wide.photo, 300);
    const int narrowBand = ChangedRows(wide.photo, narrow.photo, 300);
    std::printf("red-eye bands: third brush %d rows, first brush %d rows\n", wideBand, narrowBand);
    EXPECT_GT(wideBand, 0) << "the red-eye brush changed nothing";
    EXPECT_GT(narrowBand, 0);
    EXPECT_GT(wideBand, narrowBand);
    const View cancelled = ClickFooter(narrow, kCancelX);
    Keep(cancelled, "page1-cancelled");
    EXPECT_TRUE(cancelled.MenuShown());
    EXPECT_TRUE(SamePhoto(cancelled.photo, start.photo)) << "Cancel did not give the photo back";
}

TEST_F(TutorScenario, APageEndsOnItsOwnPictureAndAnotherStartOpensAFileOnItsTask)
{
    int status = -1;
    testenv::RunCommand("convert-im6.q16 -size 300x200 gradient:'#3060a0'-'#a0c040' '" + S().Home() +
                            "other.png' 2>&1",
                        &status);
    ASSERT_EQ(status, 0);
    ASSERT_NO_FATAL_FAILURE(StartProgram({"other.png", "rose.jpg"}));
    ASSERT_TRUE(
        scenario::WaitFor([&] { return S().Title(m_main.id).find("rose") != std::string::npos; }, 10000));
    const View start = OpenAssistant();
    ASSERT_TRUE(start.panel.Found()) << "no task-assistant panel";
    ASSERT_EQ(start.box.Width(), kWidth);

    // The red-eye page on the rose, a stroke over the petals; then the other picture to the front.
    const View page = ClickIn(start, kLinkX, kRemoveRedEyesY);
    const View painted = Stroke(page, 250, 200, 350, 200);
    ASSERT_FALSE(SamePhoto(painted.photo, start.photo));
    S().Key(XK_Tab, XK_Control_L);
    ASSERT_TRUE(
        scenario::WaitFor([&] { return S().Title(m_main.id).find("other") != std::string::npos; }, 3000));
    const View other = Look();
    ASSERT_EQ(other.box.Width(), 300);
    // Apply while the other picture is in front: the other stays as it is, the rose keeps its stroke.
    const View applied = ClickFooter(other, kApplyX);
    Keep(applied, "applied-elsewhere");
    EXPECT_TRUE(applied.MenuShown());
    EXPECT_TRUE(SamePhoto(applied.photo, other.photo)) << "the other picture changed";
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(SamePhoto(Look().photo, other.photo)) << "the other picture had a step to undo";
    S().Key(XK_Tab, XK_Control_L);
    ASSERT_TRUE(
        scenario::WaitFor([&] { return S().Title(m_main.id).find("rose") != std::string::npos; }, 3000));
    EXPECT_TRUE(SamePhoto(Look().photo, painted.photo)) << "the rose lost its stroke";
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(SamePhoto(Look().photo, start.photo)) << "the page's step did not undo on the rose";

    // Another start hands over "-assi 9 photo.jpg": the photo opens on the red-eye page.
    ASSERT_EQ(0, std::system(("cp '" + S().Home() + "rose.jpg' '" + S().Home() + "photo.jpg'").c_str()));
    const pid_t second = S().Start({"-assi", "9", "photo.jpg"});
    ASSERT_GT(second, 0);
    EXPECT_EQ(S().WaitExit(second, 15000), 0) << "the second start did not hand over and end";
    ASSERT_TRUE(
        scenario::WaitFor([&] { return S().Title(m_main.id).find("photo") != std::string::npos; }, 10000))
        << "the photo did not open";
    const View handed = Look();
    Keep(handed, "assi");
    ASSERT_TRUE(handed.panel.Found());
    EXPECT_FALSE(handed.MenuShown());
    EXPECT_TRUE(NearColour(handed.At(kBrushButtonX[2] - 12, kBrushButtonY - 12), kDownBrush, 8))
        << "the red-eye page's third brush button is not down";
    EXPECT_TRUE(SamePhoto(handed.photo, start.photo));
}

// The size the window title shows, "[640x480]".
std::string TitleSize(const std::string& title)
{
    const size_t open = title.rfind('[');
    const size_t close = open == std::string::npos ? open : title.find(']', open);
    return close == std::string::npos ? std::string() : title.substr(open, close - open + 1);
}

// Places on the picture-format pages and their links on "Edit", from the panel's top left.
constexpr int kRotateLinkY = 152, kScaleLinkY = 218, kPageSizeLinkY = 240, kCropLinkY = 196;
constexpr int kFieldX = 75, kWidthPixelY = 94, kKeepRatioX = 14, kKeepRatioY = 153;
constexpr int kComboX = 50, kPlacementY = 92, kFormatsY = 197, kCutBordersY = 227;
constexpr int kRotateLeftY = 79;

TEST_F(TutorScenario, ThePictureFormatPages)
{
    int status = -1;
    testenv::RunCommand("convert-im6.q16 rose: -resize '640x480!' '" + S().Home() + "photo.png' 2>&1",
                        &status);
    ASSERT_EQ(status, 0);
    ASSERT_NO_FATAL_FAILURE(StartProgram({"photo.png"}));
    const View start = OpenAssistant();
    ASSERT_TRUE(start.panel.Found()) << "no task-assistant panel";
    const View edit = ClickIn(start, kEditTabX, kTabY);
    Keep(edit, "format-menu");
    const auto size = [&] { return TitleSize(S().Title(m_main.id)); };
    ASSERT_EQ(size(), "[640x480]");

    // Page 18: keep-ratio, 333 typed as the width; Apply scales to 333 x 250 and shows it whole.
    const View scale = ClickIn(edit, kLinkX, kScaleLinkY);
    ClickIn(scale, kKeepRatioX, kKeepRatioY);
    S().Click(scale.panel.x + kFieldX, scale.panel.top + kWidthPixelY);
    S().Key(XK_End);
    S().Key(XK_Home, XK_Shift_L);
    for (KeySym k : {XK_3, XK_3, XK_3})
        S().Key(k);
    const View typed = Look();
    Keep(typed, "page18");
    const View scaled = ClickFooter(typed, kApplyX);
    Keep(scaled, "page18-applied");
    EXPECT_TRUE(scaled.MenuShown());
    EXPECT_EQ(size(), "[333x250]");
    EXPECT_EQ(scaled.box.Width(), 333);
    EXPECT_EQ(scaled.box.Height(), 250);
    S().Key(XK_z, XK_Control_L);
    const View unscaled = Look();
    EXPECT_EQ(size(), "[640x480]");
    ASSERT_EQ(unscaled.box.Width(), 640);
    const raster::OwnedSurface original = unscaled.photo;

    // Page 19: "16:9" at "Top left" adds a band in the painting colour at the right: 853 x 480.
    const View pageSize = ClickIn(unscaled, kLinkX, kPageSizeLinkY);
    Keep(pageSize, "page19-open");
    const auto choose = [&](const View& v, int y, int downs)
    {
        S().Click(v.panel.x + kComboX, v.panel.top + y);
        S().Key(XK_Home);
        for (int i = 0; i < downs; ++i)
            S().Key(XK_Down);
        S().Key(XK_Return);
    };
    choose(pageSize, kPlacementY, 0);
    choose(pageSize, kFormatsY, 4);
    const View format = Look();
    Keep(format, "page19");
    const View canvas = ClickFooter(format, kApplyX);
    EXPECT_EQ(size(), "[853x480]");
    Keep(canvas, "page19-applied");
    S().Key(XK_z, XK_Control_L);
    EXPECT_EQ(size(), "[640x480]");
    // Cropped instead: 640 x 360. Cancel changes nothing.
    const View again = ClickIn(Look(), kLinkX, kPageSizeLinkY);
    choose(again, kFormatsY, 4);
    ClickIn(again, kKeepRatioX, kCutBordersY);
    ClickFooter(again, kApplyX);
    EXPECT_EQ(size(), "[640x360]");
    S().Key(XK_z, XK_Control_L);
    const View third = ClickIn(Look(), kLinkX, kPageSizeLinkY);
    choose(third, kFormatsY, 4);
    const View cancelled = ClickFooter(third, kCancelX);
    EXPECT_EQ(size(), "[640x480]");
    EXPECT_TRUE(SamePhoto(cancelled.photo, original));

    // Page 15: two turns left and Cancel leave the photo; two turns and Apply are one undo step.
    for (const bool apply : {false, true})
    {
        const View rotate = ClickIn(Look(), kLinkX, kRotateLinkY);
        ClickIn(rotate, kFieldX, kRotateLeftY);
        const View turned = ClickIn(rotate, kFieldX, kRotateLeftY);
        Keep(turned, "page15");
        EXPECT_FALSE(SamePhoto(turned.photo, original));
        const View done = ClickFooter(turned, apply ? kApplyX : kCancelX);
        EXPECT_EQ(SamePhoto(done.photo, original), !apply);
    }
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(SamePhoto(Look().photo, original)) << "the two turns were not one step";

    // Page 17: a rectangle dragged with the crop tool, and Apply crops to it.
    const View crop = ClickIn(Look(), kLinkX, kCropLinkY);
    const View dragged = Stroke(crop, 100, 80, 400, 300);
    Keep(dragged, "page17");
    ClickFooter(dragged, kApplyX);
    EXPECT_EQ(size(), "[301x221]");
}

} // namespace
