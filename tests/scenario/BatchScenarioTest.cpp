// Batch processing as a user meets it: File > Batch processing, three pictures added through the
// open dialog, a target folder typed, a scale action given a width in its parameters dialog and the
// mosaic effect from the effects the tree offers, Start; the run window logs the job and OK closes
// it. The output files are then in the target folder at the new size in mosaic cells (ImageMagick's
// identify) and the settings file remembers the folder.
// The program's headers come before X11's, whose macros would clash with them.
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr int kFileMenu = 16;
// Places in the windows (frame included) of the converter dialog, the parameters dialog of a
// scale action and the run window.
constexpr int kAddImageX = 412, kAddImageY = 49;
constexpr int kAddActionX = 263, kAddActionY = 210;
constexpr int kActionListX = 390, kActionListY = 210;
// "Mosaic", the effect under the first effect category, below the five picture actions.
constexpr int kMosaicX = 60, kMosaicY = 316;
constexpr int kTargetX = 225, kTargetY = 446;
constexpr int kStartX = 48, kStartY = 506;
constexpr int kWidthEditX = 44, kWidthEditY = 64;
constexpr int kParamsOkX = 95, kParamsOkY = 252;
constexpr int kRunOkX = 47, kRunOkY = 293;

class BatchScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("batch"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
    }
    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "batch-" + step)); }
    scenario::TopWindow NewWindowAfter(const std::function<void()>& action, int w, int h)
    {
        const std::set<Window> known = S().TopWindowIds();
        action();
        const scenario::TopWindow window = S().WaitForNewWindow(known, w, h, 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return window;
    }
    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(BatchScenario, FileBatchConvertsPicturesIntoTheTargetFolder)
{
    const std::string in = S().Home() + "pictures/", out = S().Home() + "converted";
    std::filesystem::create_directories(in);
    const char* inputs[] = {"BMP3:a.bmp", "b.png", "c.jpg"};
    for (const char* input : inputs)
    {
        std::string spec = input;
        const size_t colon = spec.find(':');
        const std::string path =
            colon == std::string::npos ? in + spec : spec.substr(0, colon + 1) + in + spec.substr(colon + 1);
        int status = -1;
        testenv::RunCommand("convert-im6.q16 -size 400x300 gradient:yellow-navy '" + path + "'", &status);
        ASSERT_EQ(status, 0);
    }

    ASSERT_GT(S().Start({}), 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // File > Batch processing: above Print, Print several pictures, a line, Settings, a line, Exit.
    const scenario::TopWindow menu = S().OpenMenu(main, kFileMenu);
    ASSERT_NE(menu.id, 0u);
    const scenario::TopWindow dialog =
        NewWindowAfter([&] { S().Click(menu.x + 40, menu.y + menu.height - 115); }, 450, 450);
    ASSERT_NE(dialog.id, 0u) << "no batch dialog";

    for (const char* name : {"a.bmp", "b.png", "c.jpg"})
    {
        const scenario::TopWindow open =
            NewWindowAfter([&] { S().Click(dialog.x + kAddImageX, dialog.y + kAddImageY); }, 300, 200);
        ASSERT_NE(open.id, 0u) << "no open dialog";
        EXPECT_TRUE(S().Type(in + name));
        S().Key(XK_Return);
        ASSERT_TRUE(S().WaitGone(open.id, 5000));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    S().Click(dialog.x + kTargetX, dialog.y + kTargetY);
    EXPECT_TRUE(S().Type(out));
    // "Scale" is selected in the tree: add it and give it a width of 200 pixels.
    S().Click(dialog.x + kAddActionX, dialog.y + kAddActionY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Then the mosaic effect with its own settings (cells of 10 x 10 pixels).
    S().Click(dialog.x + kMosaicX, dialog.y + kMosaicY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(dialog.x + kAddActionX, dialog.y + kAddActionY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("dialog");
    const scenario::TopWindow params = NewWindowAfter(
        [&]
        {
            S().Click(dialog.x + kActionListX, dialog.y + kActionListY);
            S().Click(dialog.x + kActionListX, dialog.y + kActionListY);
        },
        250, 200);
    ASSERT_NE(params.id, 0u) << "no parameters dialog";
    S().Click(params.x + kWidthEditX, params.y + kWidthEditY);
    EXPECT_TRUE(S().Type("200"));
    Keep("parameters");
    S().Click(params.x + kParamsOkX, params.y + kParamsOkY);
    ASSERT_TRUE(S().WaitGone(params.id, 5000));

    const scenario::TopWindow run =
        NewWindowAfter([&] { S().Click(dialog.x + kStartX, dialog.y + kStartY); }, 350, 250);
    ASSERT_NE(run.id, 0u) << "no run window";
    ASSERT_TRUE(scenario::WaitFor([&] { return std::filesystem::exists(out + "/c.bmp"); }, 15000));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Keep("run");
    S().Click(run.x + kRunOkX, run.y + kRunOkY);
    ASSERT_TRUE(S().WaitGone(run.id, 5000));
    EXPECT_TRUE(S().WaitGone(dialog.id, 5000)) << "the dialog closes after its job";

    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(
            testenv::RunCommand(std::string("identify -format '%m %wx%h' '") + out + "/" + name + ".bmp'"),
            "BMP3 200x150")
            << name;
    // The gradient's 150 rows went into 15 rows of cells: a colour each, where the plain scaled
    // gradient has one a row.
    const std::string colours = testenv::RunCommand("identify -format '%k' '" + out + "/c.bmp'");
    EXPECT_LE(std::stoi(colours.empty() ? "0" : colours), 30) << "the mosaic was not applied: " << colours;
    // The target folder is the first recent one now.
    std::string settings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(S().Home() + ".local/share"))
        if (entry.path().extension() == ".ini" && entry.path().stem() == "Brovista")
            settings = testenv::ReadFile(entry.path());
    // The settings file is written when the program ends; the batch section at once.
    EXPECT_NE(settings.find("DestDir1=" + out), std::string::npos) << settings;
}

} // namespace
