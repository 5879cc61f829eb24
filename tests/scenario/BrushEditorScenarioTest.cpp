// The brush editor in the real program, on the rose photo: the paint panel's brush button opens the
// editor beside the picture; size 40 and soft edge 50 are typed, a heart is chosen in the tip
// chooser and the size typed again, and a stroke paints a band of about that width; the brush saved
// under a new name is the last record of the user's brush file (read with Python's struct), and
// after a restart the paint panel's brush list holds it: chosen there, the editor shows the same
// preview as before.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "TestEnv.h"

#include <filesystem>
#include <string>
#include <thread>

namespace
{

using scenario::Box;
using scenario::NearColour;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
constexpr uint32_t kRed = 0xFF0000;
// From the main window's corner: the row of the tool-option bar with the brush list and the brush
// button (the list opened by its arrow); the editor's place from the window's right edge and top.
constexpr int kBarY = 92, kBrushListArrowX = 158, kBrushButtonX = 185, kEditorFromRight = 199,
              kEditorTop = 112;
// In the editor: the shape button's middle and bottom-left corner, the size and soft-edge fields,
// the "Templates" tab in the back row of tabs and the Save button on its page.
constexpr int kShapeX = 41, kShapeY = 80, kShapeLeft = 7, kShapeBottom = 116, kFieldX = 150, kSizeY = 57,
              kSoftY = 135, kTemplatesTabX = 98, kTemplatesTabY = 9, kShapeTabX = 25, kSaveX = 53,
              kSaveY = 208;
// The heart: the fifteenth tip picture, four to a row of 36-pixel buttons.
constexpr int kHeart = 14, kTipButton = 36;

class BrushEditorScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario =
            std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("brush-editor"), "1024x768x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(scenario::MakeRosePhoto(S().Home() + "rose.jpg")) << "ImageMagick made no rose";
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "brush-editor-" + step)); }
    static void Wait(int milliseconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    // Starts the program on the photo and waits for its main window.
    scenario::TopWindow StartOnRose(pid_t& pid)
    {
        pid = S().Start({"rose.jpg"});
        EXPECT_GT(pid, 0);
        const scenario::TopWindow main = S().WaitForWindow(
            [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
        EXPECT_NE(main.id, 0u) << "no main window";
        return main;
    }
    // The photo at 100 % inside the area; its box on the screen.
    Box WaitForPhoto(const Box& area)
    {
        Box photo;
        scenario::WaitFor(
            [&]
            {
                photo = scenario::PictureBox(S().Screen(), area, 0);
                return photo.Width() == kWidth && photo.Height() == kHeight;
            },
            10000);
        Wait(300);
        return photo;
    }
    // Replaces the field's text with the typed one, as a person does: click, select it all, type.
    void TypeInto(int x, int y, const std::string& text)
    {
        S().Click(x, y);
        Wait(150);
        S().Key(XK_Home);
        S().Key(XK_End, XK_Shift_L);
        EXPECT_TRUE(S().Type(text));
        Wait(250);
    }
    // The user's brush file below the scratch home.
    std::string BrushFile()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(S().Home() + ".local/share"))
            if (entry.path().filename() == "brshs.dat")
                return entry.path().string();
        return std::string();
    }
    // The last record of the brush file as Python's struct reads it: name, userBrush, size, soft,
    // maskSize and the number of records.
    std::string LastRecord()
    {
        const std::string script = S().Home() + "last-record.py";
        testenv::WriteFile(script, "import struct,sys\n"
                                   "d=open(sys.argv[1],'rb').read(); i=0; n=0; last=None\n"
                                   "while i+204<=len(d):\n"
                                   "  f=struct.unpack_from('<35i',d,i+64)\n"
                                   "  last=(d[i:i+64].rstrip(b'\\0').decode(),f[11],f[12],f[5],f[34]); n+=1\n"
                                   "  i+=204+f[34]*f[34]\n"
                                   "print('%s|%d|%d|%d|%d|%d' % (last+(n,)))\n");
        int status = -1;
        std::string out = testenv::RunCommand("python3 '" + script + "' '" + BrushFile() + "'", &status);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return status == 0 ? out : "python failed: " + out;
    }
    // The editor's shape button as it shows.
    raster::OwnedSurface Preview(int editorLeft, int editorTop)
    {
        const raster::OwnedSurface screen = S().Screen();
        raster::OwnedSurface preview(64, 64, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                preview.Row(y)[x] = screen.Row(editorTop + kShapeY - 32 + y)[editorLeft + kShapeX - 32 + x];
        return preview;
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(BrushEditorScenario, TypedSizeSoftEdgeAndAChosenTipPaintAndTheSavedBrushOutlivesARestart)
{
    pid_t program = 0;
    scenario::TopWindow main = StartOnRose(program);
    ASSERT_NE(main.id, 0u);
    Box area{main.x + 40, main.y + 115, main.x + main.width - 4,
             main.y + main.height - scenario::kBelowPictureArea};
    ASSERT_EQ(WaitForPhoto(area).Width(), kWidth) << "the photo is not shown at 100 %";

    // The paint brush (B) and its panel's brush button: the editor opens at the window's right.
    S().Key(XK_b);
    Wait(400);
    S().Click(main.x + kBrushButtonX, main.y + kBarY);
    Wait(800);
    const int editorLeft = main.x + main.width - kEditorFromRight, editorTop = main.y + kEditorTop;
    area.right = editorLeft - 4;
    const Box photo = WaitForPhoto(area);
    ASSERT_EQ(photo.Width(), kWidth) << "the photo does not show beside the editor";
    Keep("opened");
    const raster::OwnedSurface before = S().Screen();

    TypeInto(editorLeft + kFieldX, editorTop + kSizeY, "40");
    TypeInto(editorLeft + kFieldX, editorTop + kSoftY, "50");
    // The preview follows the typed values.
    const raster::OwnedSurface typed = S().Screen();
    EXPECT_FALSE(scenario::SamePixels(typed, before,
                                      Box{editorLeft + kShapeX - 32, editorTop + kShapeY - 32,
                                          editorLeft + kShapeX + 32, editorTop + kShapeY + 32}))
        << "the preview did not change";

    // The tip chooser below the shape button; the heart.
    S().Click(editorLeft + kShapeX, editorTop + kShapeY);
    Wait(600);
    Keep("chooser");
    const int chooserLeft = editorLeft + kShapeLeft, chooserTop = editorTop + kShapeBottom;
    S().Click(chooserLeft + kHeart % 4 * kTipButton + kTipButton / 2,
              chooserTop + kHeart / 4 * kTipButton + kTipButton / 2);
    Wait(600);
    // The chooser is gone again; the tip's own size came with it, so the size is typed once more.
    EXPECT_TRUE(scenario::SamePixels(S().Screen(), before,
                                     Box{photo.left, photo.top, photo.left + 300, photo.top + 200}))
        << "the chooser still covers the photo";
    TypeInto(editorLeft + kFieldX, editorTop + kSizeY, "40");
    Keep("heart");

    // A stroke across the dark background above the rose: a red band about the brush's size.
    const int y = 40;
    S().MoveTo(photo.left + 60, photo.top + y);
    scenario::Scenario::Pause();
    S().Button(1, true);
    for (int x = 60; x <= 400; x += 10)
    {
        S().MoveTo(photo.left + x, photo.top + y);
        scenario::Scenario::Pause();
    }
    S().Button(1, false);
    Wait(600);
    Keep("stroke");
    {
        const raster::OwnedSurface screen = S().Screen();
        int band = 0;
        for (int dy = -40; dy <= 40; ++dy)
            band += NearColour(screen.Row(photo.top + y + dy)[photo.left + 200] & 0xFFFFFF, kRed, 40);
        EXPECT_GE(band, 14) << "the band is too narrow for size 40";
        EXPECT_LE(band, 44) << "the band is wider than the brush";
    }

    // Saved under a new name through the templates page.
    S().Click(editorLeft + kTemplatesTabX, editorTop + kTemplatesTabY);
    Wait(400);
    Keep("templates");
    const std::set<Window> known = S().TopWindowIds();
    S().Click(editorLeft + kSaveX, editorTop + kSaveY);
    const scenario::TopWindow ask = S().WaitForNewWindow(known, 120, 60, 5000);
    ASSERT_NE(ask.id, 0u) << "no name dialog";
    Wait(300);
    Keep("save-dialog");
    S().Key(XK_Home);
    S().Key(XK_End, XK_Shift_L);
    ASSERT_TRUE(S().Type("Heart forty"));
    S().Key(XK_Return);
    ASSERT_TRUE(S().WaitGone(ask.id, 5000));
    Wait(800);
    ASSERT_FALSE(BrushFile().empty()) << "no brush file";
    const std::string record = LastRecord();
    EXPECT_EQ(record.substr(0, record.rfind('|')), "Heart forty|1|40|50|32") << record;
    // Back on the shape page (its tab now in the back row), the saved brush's preview as it shows.
    S().Click(editorLeft + kShapeTabX, editorTop + kTemplatesTabY);
    Wait(400);
    const raster::OwnedSurface saved = Preview(editorLeft, editorTop);

    // A restart: the brush is in the paint panel's list, the last item; chosen, the editor shows
    // it as before.
    S().Kill(program);
    main = StartOnRose(program);
    ASSERT_NE(main.id, 0u);
    Wait(1500);
    S().Key(XK_b);
    Wait(400);
    S().Click(main.x + kBrushButtonX, main.y + kBarY);
    Wait(800);
    S().Click(main.x + kBrushListArrowX, main.y + kBarY);
    Wait(500);
    Keep("list");
    // Down the list to its last line.
    for (int i = 0; i < 30; ++i)
        S().Key(XK_Down);
    S().Key(XK_Return);
    Wait(800);
    Keep("restarted");
    const raster::OwnedSurface again = Preview(editorLeft, editorTop);
    EXPECT_TRUE(scenario::SamePixels(again, saved, Box{0, 0, 64, 64})) << "the saved brush did not come back";
    S().Kill(program);
}

} // namespace
