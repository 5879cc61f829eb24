// The colour gradient effect with a gradient the user makes: a photo opened, Effects > Color >
// Color with gradient started, its gradient choice opened, a gradient picked, the editor opened
// from the picker, a new gradient made there with stops clicked onto the strip, coloured in the
// colour dialog and one dragged off again; OK, OK, Apply. The new gradient's file must be in the
// user's gradients folder, as an independent reader reads it, and the photo must show the table
// that reader computes from the file.
// The program's headers come before X11's, whose macros would clash with them.
#include "TestEnv.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

namespace
{

using scenario::Box;

// ImageMagick's rose enlarged 8 times.
constexpr int kPhotoWidth = 70 * 8, kPhotoHeight = 46 * 8;
// The Effects menu's place in the menu bar; below its top the Color category's item; the middles of
// a submenu's items.
constexpr int kEffectsMenu = 245, kColorCategory = 66 + 2 * 19, kFirstItem = 10, kItemStep = 19;
// The item of "Color with gradient" in the Color submenu.
constexpr int kColorGradientItem = 4;
// The parameter panel's column from the main window's right; its gradient button and Apply from the
// panel's left and the main window's top.
constexpr int kPanelFromRight = 212, kGradientButtonX = 78, kGradientButtonY = 176, kApplyX = 55,
              kApplyY = 271 + (103 - 84);

// The name the new gradient gets.
constexpr const char* kName = "Rose test";
// The stops clicked onto the editor's strip: x within the strip and the colour given them (RGB).
struct StopClick
{
    int x;
    uint32_t rgb;
};
constexpr StopClick kStops[] = {{130, 0xC01020}, {260, 0x20E040}, {390, 0x3050F0}};
// The red, green and blue fields of the colour dialog, from its left.
constexpr int kColourEdits[] = {8, 42, 76};

// The top left of a window's client area of the size given, its frame as wide left, right and below.
struct Client
{
    int x, y;
};
Client ClientOf(const scenario::TopWindow& w, int width, int height)
{
    const int border = (w.width - width) / 2;
    return {w.x + border, w.y + w.height - height - border};
}

std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

class GradientScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("gradients"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "gradients-" + step)); }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(GradientScenario, ANewGradientMadeInTheEditorColoursThePhoto)
{
    int status = -1;
    const std::string made = testenv::RunCommand(
        "cd " + Quote(S().Home()) + " && convert rose: -scale 800% rose.jpg 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "no ImageMagick: " << made;

    const pid_t program = S().Start({"rose.jpg"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    // The photo as the screen shows it at 100 %, before the effect: what the effect recolours.
    const Box wide{main.x + 40, main.y + 115, main.x + main.width - 4,
                   main.y + main.height - scenario::kBelowPictureArea};
    raster::OwnedSurface opened;
    Box photo;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            opened = S().Screen();
            photo = scenario::PictureBox(opened, wide, 2);
            return photo.Width() == kPhotoWidth && photo.Height() == kPhotoHeight;
        },
        15000))
        << "the photo is not shown";
    Keep("opened");

    const scenario::TopWindow menu = S().OpenMenu(main, kEffectsMenu);
    ASSERT_NE(menu.id, 0u) << "the Effects menu did not open";
    S().MoveTo(menu.x + 40, menu.y + kColorCategory);
    const scenario::TopWindow color = S().WaitForNewWindow({main.id, menu.id}, 40, 10, 3000);
    ASSERT_NE(color.id, 0u) << "no Color submenu";
    Keep("color-menu");
    S().Click(color.x + 30, color.y + kFirstItem + kColorGradientItem * kItemStep);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    Keep("started");

    const int panelLeft = main.x + main.width - kPanelFromRight;
    std::set<Window> known = S().TopWindowIds();
    S().Click(panelLeft + kGradientButtonX, main.y + kGradientButtonY);
    const scenario::TopWindow picker = S().WaitForNewWindow(known, 250, 300, 5000);
    ASSERT_NE(picker.id, 0u) << "the gradient choice did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Client pickerClient = ClientOf(picker, 301, 334);
    Keep("picker");
    // A gradient picked: the row of "Fire".
    S().Click(pickerClient.x + 200, pickerClient.y + 18 + 21 * 11);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("picker-picked");

    known = S().TopWindowIds();
    S().Click(pickerClient.x + 131, pickerClient.y + 316);
    const scenario::TopWindow editor = S().WaitForNewWindow(known, 500, 300, 5000);
    ASSERT_NE(editor.id, 0u) << "the gradient editor did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Client editorClient = ClientOf(editor, 580, 316);
    Keep("editor");

    known = S().TopWindowIds();
    S().Click(editorClient.x + 65, editorClient.y + 36);
    const scenario::TopWindow nameDialog = S().WaitForNewWindow(known, 150, 60, 5000);
    ASSERT_NE(nameDialog.id, 0u) << "New... did not ask for a name";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("new-name");
    EXPECT_TRUE(S().Type(std::string(kName) + "\n"));
    EXPECT_TRUE(S().WaitGone(nameDialog.id, 5000)) << "the name dialog stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("editor-new");

    // Three stops clicked onto the strip, each coloured in the colour dialog.
    const int stripX = editorClient.x + 32, stripY = editorClient.y + 184;
    for (size_t i = 0; i < std::size(kStops); ++i)
    {
        S().Click(stripX + kStops[i].x, stripY + 8);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        known = S().TopWindowIds();
        S().Click(editorClient.x + 140 + 36 + 15, editorClient.y + 100 + 20 + 10);
        const scenario::TopWindow colour = S().WaitForNewWindow(known, 300, 200, 5000);
        ASSERT_NE(colour.id, 0u) << "the colour swatch did not open the colour dialog";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Client colourClient = ClientOf(colour, 397, 273);
        for (int channel = 0; channel < 3; ++channel)
        {
            S().Click(colourClient.x + kColourEdits[channel] + 12, colourClient.y + 192 + 10);
            S().Key(XK_End);
            for (int k = 0; k < 4; ++k)
                S().Key(XK_BackSpace);
            const uint32_t value = kStops[i].rgb >> (16 - 8 * channel) & 0xFF;
            EXPECT_TRUE(S().Type(std::to_string(value)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (i == 0)
            Keep("colour-dialog");
        S().Click(colourClient.x + 121 + 32, colourClient.y + 238 + 12);
        EXPECT_TRUE(S().WaitGone(colour.id, 5000)) << "the colour dialog stayed";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    Keep("editor-stops");
    // The middle stop dragged off above the strip and released there.
    S().Drag(stripX + kStops[1].x, stripY + 8, stripX + kStops[1].x, stripY - 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("editor-dragged-off");

    // OK in the editor, OK in the picker, Apply in the panel.
    S().Click(editorClient.x + 239, editorClient.y + 292);
    EXPECT_TRUE(S().WaitGone(editor.id, 5000)) << "the editor stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("picker-after-edit");
    S().Click(pickerClient.x + 48, pickerClient.y + 316);
    EXPECT_TRUE(S().WaitGone(picker.id, 5000)) << "the picker stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keep("effect-with-gradient");
    S().Click(panelLeft + kApplyX, main.y + kApplyY);

    // The file of the new gradient, as an independent reader reads it: the two stops of a new
    // gradient at the ends, the two clicked stops that stayed with the colours given them (the
    // transparency the strip had there kept), the one dragged off gone.
    const std::string file = S().Home() + ".local/share/Norvane/Tavelle/5.1/gradients/" + kName + ".pgr";
    ASSERT_TRUE(std::filesystem::exists(file)) << file << " was not written";
    const std::string stops =
        testenv::RunCommand("python3 " + Quote(PGR_TOOL) + " read " + Quote(file), &status);
    ASSERT_EQ(status, 0) << stops;
    std::vector<std::array<uint32_t, 4>> read;
    std::istringstream lines(stops);
    for (std::array<uint32_t, 4> stop{}; lines >> std::hex >> stop[0] >> stop[1] >> stop[2] >> stop[3];)
        read.push_back(stop);
    ASSERT_EQ(read.size(), 4u) << stops;
    EXPECT_EQ(read[0][0], 0u);
    EXPECT_EQ(read[0][2], 0xFFFFFFFFu) << "the start of a new gradient is white and transparent";
    EXPECT_EQ(read[3][0], 0xFFFFu);
    EXPECT_EQ(read[3][2], 0u) << "the end of a new gradient is black and opaque";
    for (const auto& [index, click] : {std::pair{1, kStops[0]}, std::pair{2, kStops[2]}})
    {
        // x within the strip to the position, as the editor maps it; the pointer lands on a pixel.
        const int position = (click.x - 4) * 0xFFFF / (512 - 8);
        EXPECT_NEAR(int(read[index][0]), position, 0xFFFF / 504 + 1) << "stop " << index;
        const uint32_t bgr = (click.rgb & 0xFF) << 16 | (click.rgb & 0xFF00) | click.rgb >> 16;
        EXPECT_EQ(read[index][2] & 0xFFFFFFu, bgr) << "stop " << index;
        EXPECT_NE(read[index][2] >> 24, 0u) << "the stop lost the transparency the strip had there";
    }

    // The table the effect gets from that file, computed by the reader; each pixel of the applied
    // photo is the entry of its brightness (its largest channel) before the effect.
    const std::string table =
        testenv::RunCommand("python3 " + Quote(PGR_TOOL) + " effect " + Quote(file), &status);
    ASSERT_EQ(status, 0) << table;
    std::array<uint32_t, 256> entries{};
    std::istringstream values(table);
    size_t count = 0;
    for (uint32_t value = 0; count < entries.size() && values >> std::hex >> value;)
        entries[count++] = value;
    ASSERT_EQ(count, entries.size()) << table;
    const auto expected = [&](int x, int y)
    {
        const uint32_t before = opened.Row(y)[x];
        const uint32_t e = std::max({before >> 16 & 0xFF, before >> 8 & 0xFF, before & 0xFF});
        const uint32_t entry = entries[e];
        return (entry & 0xFF) << 16 | (entry & 0xFF00) | (entry >> 16 & 0xFF);
    };
    int wrong = 0;
    std::string first;
    const bool followed = scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            wrong = 0;
            first.clear();
            for (int y = photo.top; y < photo.bottom; ++y)
                for (int x = photo.left; x < photo.right; ++x)
                    if ((screen.Row(y)[x] & 0xFFFFFF) != expected(x, y))
                    {
                        if (!wrong++)
                        {
                            char text[96];
                            std::snprintf(text, sizeof text, "at %d,%d: %06x, expected %06x", x - photo.left,
                                          y - photo.top, screen.Row(y)[x] & 0xFFFFFF, expected(x, y));
                            first = text;
                        }
                    }
            return wrong == 0;
        },
        10000);
    Keep("applied");
    EXPECT_TRUE(followed) << wrong << " pixels do not follow the gradient's table, first " << first;
    S().Kill(program);
}

} // namespace
