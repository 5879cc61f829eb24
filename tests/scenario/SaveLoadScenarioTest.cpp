// Saving and opening as a user meets them: Save As with a full path into another folder asks about
// the file there and Cancel leaves it as it was; a typed extension picks the format written; the
// "Save for Internet" wizard shows the photo as the JPEG of its quality holds it; files that cannot
// be opened each say why. Each step is kept as a screenshot.
// The program's headers come before X11's, whose macros would clash with them.
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A photo-like picture: smooth gradients with fine detail, which JPEG changes visibly at 95.
constexpr int kPhotoWidth = 160, kPhotoHeight = 120;

uint32_t PhotoPixel(int x, int y)
{
    const uint32_t r = uint32_t(x * 255 / kPhotoWidth), g = uint32_t(y * 255 / kPhotoHeight);
    const uint32_t b = uint32_t(((x * 7) ^ (y * 5)) & 0xFF);
    return r << 16 | g << 8 | b;
}

raster::OwnedSurface Photo()
{
    raster::OwnedSurface photo(kPhotoWidth, kPhotoHeight, 0);
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x)
            photo.Row(y)[x] = 0xFF000000u | PhotoPixel(x, y);
    return photo;
}

// The top left corner of the first place inside the window where the picture shows exactly; none
// (-1, -1) when it shows nowhere.
std::pair<int, int> Find(const raster::Surface& screen, const scenario::TopWindow& window,
                         const raster::Surface& picture)
{
    const int right = std::min(screen.width, window.x + window.width) - picture.width;
    const int bottom = std::min(screen.height, window.y + window.height) - picture.height;
    for (int y = std::max(0, window.y); y <= bottom; ++y)
        for (int x = std::max(0, window.x); x <= right; ++x)
        {
            bool same = true;
            for (int py = 0; same && py < picture.height; ++py)
                for (int px = 0; same && px < picture.width; ++px)
                    same = (screen.Row(y + py)[x + px] & 0xFFFFFF) == (picture.Row(py)[px] & 0xFFFFFF);
            if (same)
                return {x, y};
        }
    return {-1, -1};
}

class SaveLoadScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("saveload"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(display::SavePng(Photo(), S().Home() + "photo.png", display::PngAlpha::Opaque));
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "save-load-" + step)); }

    // Starts the program with the files and waits for its main window.
    void StartWith(const std::vector<std::string>& files)
    {
        ASSERT_GT(S().Start(files), 0);
        m_main = S().WaitForWindow(
            [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
        ASSERT_NE(m_main.id, 0u) << "no main window";
    }
    // Waits until the photo shows as it is in the main window.
    bool PhotoShown()
    {
        const raster::OwnedSurface photo = Photo();
        return scenario::WaitFor([&] { return Find(S().Screen(), m_main, photo).first >= 0; }, 15000);
    }
    // Opens the Save As dialog with its shortcut.
    scenario::TopWindow SaveAs()
    {
        const std::set<Window> known = S().TopWindowIds();
        S().Key(XK_u, XK_Control_L);
        const scenario::TopWindow dialog = S().WaitForNewWindow(known, 300, 200, 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return dialog;
    }
    // Types the name into the dialog's name box (which has the focus and its text selected) and
    // confirms it.
    void TypeName(const std::string& name)
    {
        EXPECT_TRUE(S().Type(name));
        S().Key(XK_Return);
    }
    static std::string FileOf(const std::string& path)
    {
        return testenv::RunCommand("file -b '" + path + "'");
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
    scenario::TopWindow m_main;
};

TEST_F(SaveLoadScenario, SaveAsAsksAboutTheFileItWritesAndTheExtensionPicksTheFormat)
{
    REQUIRE_TOOLS("file");
    const std::string other = S().Home() + "other/";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    const std::string kept = "a file of the other folder, which must stay as it is";
    ASSERT_TRUE(testenv::WriteFile(other + "taken.jpg", kept));
    ASSERT_TRUE(testenv::WriteFile(S().Home() + "fresh.png", "the home folder's own fresh.png"));
    StartWith({"photo.png"});
    ASSERT_TRUE(PhotoShown()) << "the photo does not show";

    // A full path into the other folder, over a file there: the question comes, about that file.
    scenario::TopWindow dialog = SaveAs();
    ASSERT_NE(dialog.id, 0u) << "no Save As dialog";
    Keep("save-as-dialog");
    std::set<Window> known = S().TopWindowIds();
    TypeName(other + "taken.jpg");
    const scenario::TopWindow question = S().WaitForNewWindow(known, 150, 60, 5000);
    ASSERT_NE(question.id, 0u) << "no question before replacing the other folder's file";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Keep("replace-question");
    // Cancel: the question goes, the dialog stays; Escape then cancels the dialog.
    S().Key(XK_Escape);
    ASSERT_TRUE(S().WaitGone(question.id, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(S().TopWindowIds().count(dialog.id)) << "the dialog closed with the question";
    S().Key(XK_Escape);
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(testenv::ReadFile(other + "taken.jpg"), kept) << "Cancel changed the file";

    // A new name in the other folder, the home folder having one of that name: nothing to ask, the
    // file goes where the path says.
    dialog = SaveAs();
    ASSERT_NE(dialog.id, 0u);
    known = S().TopWindowIds();
    TypeName(other + "fresh.png");
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000)) << "the dialog asked or stayed for a new file";
    struct stat st
    {
    };
    EXPECT_TRUE(scenario::WaitFor(
        [&] { return stat((other + "fresh.png").c_str(), &st) == 0 && st.st_size > 0; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(FileOf(other + "fresh.png").rfind("PNG image data", 0), 0u) << FileOf(other + "fresh.png");
    EXPECT_EQ(testenv::ReadFile(S().Home() + "fresh.png"), "the home folder's own fresh.png");

    // The JPEG type chosen and "x.png" typed: a PNG file.
    dialog = SaveAs();
    ASSERT_NE(dialog.id, 0u);
    TypeName("as-jpeg.jpg");
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000));
    ASSERT_TRUE(scenario::WaitFor([&] { return stat((other + "as-jpeg.jpg").c_str(), &st) == 0; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(FileOf(other + "as-jpeg.jpg").rfind("JPEG image data", 0), 0u) << FileOf(other + "as-jpeg.jpg");
    dialog = SaveAs();
    ASSERT_NE(dialog.id, 0u);
    Keep("save-as-jpeg-type");
    // The JPEG type offers its options: the quality every JPEG save uses.
    known = S().TopWindowIds();
    S().Click(dialog.x + dialog.width - 56, dialog.y + dialog.height - 36);
    const scenario::TopWindow options = S().WaitForNewWindow(known, 200, 100, 5000);
    ASSERT_NE(options.id, 0u) << "the Options button showed no JPEG options";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("jpeg-options");
    S().Click(options.x + options.width - 152, options.y + options.height - 22); // Cancel
    ASSERT_TRUE(S().WaitGone(options.id, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(dialog.x + dialog.width / 2, dialog.y + dialog.height - 99);
    S().Key(XK_End);
    S().Key(XK_Home, XK_Shift_L);
    TypeName("x.png");
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000));
    ASSERT_TRUE(
        scenario::WaitFor([&] { return stat((other + "x.png").c_str(), &st) == 0 && st.st_size > 0; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string kind = FileOf(other + "x.png");
    EXPECT_EQ(kind.rfind("PNG image data", 0), 0u) << kind;
    Keep("saved");
}

// Save for Internet (Alt+I) on the photo: the wizard's "Original" view is the photo and its
// "Compressed" view the photo as a JPEG of the quality holds it, pixel for pixel: the file cjpeg
// makes at that quality (no chroma subsampling, as the program saves), read by djpeg.
TEST_F(SaveLoadScenario, TheWizardShowsThePhotoAsTheJpegHoldsIt)
{
    REQUIRE_TOOLS("cjpeg", "djpeg");
    // The quality every JPEG save starts with.
    constexpr int kQuality = 95;
    std::string ppm = "P6\n" + std::to_string(kPhotoWidth) + " " + std::to_string(kPhotoHeight) + "\n255\n";
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x)
        {
            const uint32_t p = PhotoPixel(x, y);
            ppm += {char(p >> 16), char(p >> 8), char(p)};
        }
    ASSERT_TRUE(testenv::WriteFile(S().Home() + "photo.ppm", ppm));
    int status = 0;
    testenv::RunCommand("cjpeg -quality " + std::to_string(kQuality) +
                            " -baseline -sample 1x1 -dct int -outfile '" + S().Home() + "oracle.jpg' '" +
                            S().Home() + "photo.ppm'",
                        &status);
    ASSERT_EQ(status, 0);
    const std::string decoded =
        testenv::RunCommand("djpeg -dct int -pnm '" + S().Home() + "oracle.jpg'", &status);
    ASSERT_EQ(status, 0);
    const size_t header = ppm.size() - size_t(kPhotoWidth) * kPhotoHeight * 3;
    ASSERT_EQ(decoded.size(), ppm.size());
    raster::OwnedSurface oracle(kPhotoWidth, kPhotoHeight, 0);
    int changed = 0;
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x)
        {
            const auto* p = reinterpret_cast<const unsigned char*>(decoded.data() + header) +
                            (size_t(y) * kPhotoWidth + x) * 3;
            oracle.Row(y)[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            changed += (oracle.Row(y)[x] & 0xFFFFFF) != PhotoPixel(x, y);
        }
    ASSERT_GT(changed, 0) << "the oracle cannot tell the two views apart";

    StartWith({"photo.png"});
    ASSERT_TRUE(PhotoShown()) << "the photo does not show";
    const std::set<Window> known = S().TopWindowIds();
    S().Key(XK_i, XK_Alt_L);
    const scenario::TopWindow wizard = S().WaitForNewWindow(known, 380, 480, 10000);
    ASSERT_NE(wizard.id, 0u) << "no Save for Internet wizard";
    // Both views at 1:1, the compressed one from the preview's own thread.
    std::pair<int, int> before{-1, -1}, after{-1, -1};
    const raster::OwnedSurface photo = Photo();
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            before = Find(screen, wizard, photo);
            after = Find(screen, wizard, oracle);
            return before.first >= 0 && after.first >= 0;
        },
        10000))
        << "original shown: " << (before.first >= 0)
        << ", compressed shown as the oracle: " << (after.first >= 0);
    Keep("wizard");
    EXPECT_EQ(before.second, after.second) << "the views are not side by side";
    EXPECT_GT(after.first, before.first + kPhotoWidth);
    // Cancel: nothing saved, the wizard gone.
    S().Key(XK_Escape);
    if (!S().WaitGone(wizard.id, 3000))
    {
        // Its Cancel button, right of OK at the bottom.
        S().Click(wizard.x + wizard.width / 2 + 50, wizard.y + wizard.height - 20);
        EXPECT_TRUE(S().WaitGone(wizard.id, 5000));
    }
}

// Files that cannot be opened, named on the command line: each gets its own message naming it.
TEST_F(SaveLoadScenario, EachFileThatCannotBeOpenedSaysWhy)
{
    const std::string png = testenv::ReadFile(S().Home() + "photo.png");
    ASSERT_GT(png.size(), 100u);
    ASSERT_TRUE(testenv::WriteFile(S().Home() + "truncated.png", png.substr(0, png.size() / 2)));
    ASSERT_TRUE(testenv::WriteFile(S().Home() + "empty.png", ""));
    ASSERT_TRUE(testenv::WriteFile(S().Home() + "text.png", "This is a letter, not a picture.\n"));
    const std::vector<std::string> files = {"truncated.png", "empty.png", "text.png", "missing.png"};
    // The first message may be up before the main window is found on a busy machine: only the
    // windows before the start and the main window are known.
    std::set<Window> known = S().TopWindowIds();
    StartWith(files);
    known.insert(m_main.id);
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        const scenario::TopWindow box = S().WaitForNewWindow(known, 150, 60, 10000);
        ASSERT_NE(box.id, 0u) << "no message";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Keep("message-" + file.substr(0, file.find('.')));
        S().Key(XK_Return);
        ASSERT_TRUE(S().WaitGone(box.id, 5000));
        // The next message may come at once: only this one is known now.
        known.insert(box.id);
    }
}

} // namespace
