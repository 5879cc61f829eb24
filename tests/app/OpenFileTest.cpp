// Files opened into picture windows of the main window's picture area: the window shows the
// picture's layers composed over the checkerboard, zoomed and through the gamma curves; an open file is found
// by its exact name; missing and broken files are reported without a window; untitled pictures are numbered.
#include "FileCommands.h"
#include "TPicFrame.h"

#include "Core.h"
#include "DefaultSession.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPNG.h"
#include "GcPictureFramePanel.h"
#include "GuiTestSupport.h"
#include "Layer.h"
#include "LoaderService.h"
#include "LoaderSrv.h"
#include "MainFormFilesFixture.h"
#include "MainFormSettings.h"
#include "MonitorGammaTable.h"
#include "NcGcButton.h"
#include "Object.h"
#include "PeerProcess.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixelMemory.h"
#include "ScopedEnv.h"
#include "SessionSrv.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TMainForm.h"
#include "TestEnv.h"
#include "msgbox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{

// Opens pictures through the main form's Files() and checks what follows: the frames in the panel,
// the active picture, captions, the messages gathered in m_boxes and the pixels painted. Many
// tests use a picture that is red left of a known column and blue from there on, so a few pixels
// show its scale, offset and scroll position. Pixels are read from a window only after its pending
// messages and painting have run. A frame takes over the picture it shows, and TearDown closes the
// frames that a test leaves open before the form goes.
constexpr uint32_t kRed = 0xFF0000;
// Without alpha, as window pixels are compared; TwoColourPicture adds the opaque alpha byte.
constexpr uint32_t kBlue = 0x0000FF;

// Columns left of split red, the others blue.
BV::Picture* TwoColourPicture(int width, int height, int split)
{
    // A split equal to the width makes the picture all red, a split of 0 all blue. Once opened in
    // a window, the picture belongs to that window.
    auto* picture = new BV::Picture(GPoint(width, height));
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *pixels->GetPixelPtr(x, y) = 0xFF000000u | (x < split ? kRed : kBlue);
    return picture;
}

// A valid PNG of the size, 1-bit grey and all black: small on disk, too large to open.
std::string HugePng(uint32_t width, uint32_t height)
{
    // PNG stores its numbers high byte first.
    const auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data)
    {
        const std::string body = type + data;
        // The length counts the data alone, while the checksum covers the type and the data.
        return be32(uint32_t(data.size())) + body +
               be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    // Row after row: the filter byte and the row's bits, deflated a row at a time.
    z_stream z{};
    // The zeroed stream makes zlib use its own allocator. The strongest level keeps the file
    // small: 30000 x 30000 takes 30000 rows of 3751 bytes, about 112 MB, before deflating.
    deflateInit(&z, 9);
    // One row serves for all: filter byte 0 leaves the row unfiltered and zero bits are black. The
    // width is rounded up to whole bytes, so 30000 pixels take 1 + 3750.
    std::string row(1 + (width + 7) / 8, '\0'), data;
    std::vector<unsigned char> out(1 << 16);
    // One pass more than there are rows: the last has no input and only finishes the stream.
    for (uint32_t y = 0; y <= height; ++y)
    {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room.
        do
        {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    // After the sizes come bit depth 1 and four zeros: grey, and the standard compression, filter
    // and no interlace. The length 5 is given because the text would otherwise end at its first
    // zero byte.
    const std::string ihdr = be32(width) + be32(height) + std::string("\x01\x00\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", data) +
           chunk("IEND", "");
}

class OpenFileTest : public apptest::MainFormFilesFixture
{
  protected:
    void TearDown() override
    {
        // Every window closed as the user closes it, its picture going with it.
        while (m_panel && !m_panel->GetFrames().empty())
            m_panel->GetFrames().back()->CloseWindow();
        // Lets what the closing left in the message queue run while the form still exists.
        Pump();
        EXPECT_EQ(m_form->GetActivePicture(), nullptr);
        MainFormFilesFixture::TearDown();
        // The switch is static and would otherwise carry over into the next test.
        TPicFrame::SetHighQualityRendering(false);
    }

    // Returns null if no window came of it; the reason is then in m_boxes.
    TPicFrame* Open(const std::string& path) { return m_form->Files().OpenFile(GFileName(path.c_str())); }
    // The window's pixels once painted, read at points of its client area.
    struct ClientPixels
    {
        raster::OwnedSurface shot;
        GRect margins;
        // The shot covers the whole window with its frame, so the margins are added to reach the
        // client area.
        uint32_t operator()(int x, int y) const { return PixelAt(shot, margins.left + x, margins.top + y); }
    };
    // Pending messages first, as they may still move or invalidate the window, then the painting,
    // then whatever that posted. The result is a snapshot: after a change it has to be taken
    // again.
    ClientPixels Pixels(TPicFrame* frame)
    {
        Pump();
        UpdateWindow(frame->GetHandle());
        Pump();
        return ClientPixels{win32::ReadWindowPixels(frame->GetHandle()), frame->GetFrameMargins()};
    }
    // The same counted from the picture's top-left corner: a picture smaller than the window's least
    // size lies in the middle of its window.
    ClientPixels PicturePixels(TPicFrame* frame)
    {
        // Moving the margins by the picture's origin lets the points count from the picture. They
        // are still window pixels: at zoom 2, point 15 shows picture column 7.
        ClientPixels pixels = Pixels(frame);
        const GPoint origin = frame->PictureToWindow(GPoint(0, 0));
        pixels.margins.left += origin.x;
        pixels.margins.top += origin.y;
        return pixels;
    }
};

TEST_F(OpenFileTest, PngAndJpegOpenIntoWindowsThatShowThem)
{
    const std::string png = Write("two.png", TwoColourPicture(40, 30, 10), ImageFormatPNG);
    // The edge at 32 falls on a boundary of JPEG's 8-pixel blocks, so the colours do not mix
    // within a block.
    const std::string jpg = Write("two.jpg", TwoColourPicture(64, 48, 32), ImageFormatJPG);

    TPicFrame* first = Open(png);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_panel->GetFrames(), std::vector<SkinForm*>{first});
    EXPECT_EQ(m_form->GetActivePicture(), first->GetPicture());
    EXPECT_EQ(m_form->GetActiveFrame(), first);
    EXPECT_EQ(std::string(first->GetPicture()->GetFileName().GetData()), png);
    // The name, the size and the zoom.
    EXPECT_EQ(std::string(first->GetCaption().GetData()), png + ", [40x30]  100%");
    EXPECT_TRUE(first->IsVisible());
    // Small enough to be shown whole at 100 %, in a window of the least size.
    EXPECT_EQ(first->GetZoom(), 1.0);
    // A 40 x 30 picture needs less than this, so PicturePixels has to allow for the centring.
    EXPECT_EQ(first->GetSize(), GPoint(TPicFrame::kMinWindowSide, TPicFrame::kMinWindowSide));
    ClientPixels shot = PicturePixels(first);
    EXPECT_EQ(shot(2, 2), kRed);
    EXPECT_EQ(shot(15, 20), kBlue);
    EXPECT_EQ(shot(39, 29), kBlue);

    TPicFrame* second = Open(jpg);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_panel->GetFrames().size(), 2u);
    EXPECT_EQ(m_form->GetActivePicture(), second->GetPicture());
    EXPECT_TRUE(second->IsActive());
    EXPECT_FALSE(first->IsActive());
    shot = PicturePixels(second);
    // JPEG is lossy: near the colours, away from the edge between them.
    const uint32_t left = shot(8, 24);
    // Points 8 and 56 each lie 24 columns from the edge at 32.
    const uint32_t right = shot(56, 24);
    EXPECT_GT(left >> 16 & 0xFF, 200u);
    EXPECT_LT(left & 0xFF, 60u);
    EXPECT_GT(right & 0xFF, 200u);
    EXPECT_LT(right >> 16 & 0xFF, 60u);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(OpenFileTest, ZoomScalesThePictureWithinItsLimits)
{
    TPicFrame* frame = m_form->Files().OpenPictureWindow(TwoColourPicture(40, 30, 10));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(PicturePixels(frame)(15, 5), kBlue);
    // Zoomed about the picture's top-left corner.
    frame->SetZoom(2.0, GPoint(0, 0), false);
    EXPECT_EQ(frame->GetZoomedSize(), GPoint(80, 60));
    ClientPixels shot = PicturePixels(frame);
    // Picture column 7 is red, column 10 blue (the scroll bar takes the window's right side now).
    EXPECT_EQ(shot(15, 5), kRed);
    EXPECT_EQ(shot(21, 5), kBlue);
    TPicFrame::SetHighQualityRendering(true);
    // The picture is now 20 x 15 on screen with its colour edge at 10 * 0.5 = 5, so offset 2 is
    // red and offset 12 blue.
    frame->SetZoom(0.5, false);
    EXPECT_TRUE(TPicFrame::IsHighQuality());
    // The half-size picture is smaller than the window, which shows it in its middle.
    const GPoint origin = frame->PictureToWindow(GPoint(0, 0));
    EXPECT_GT(origin.x, 0);
    shot = Pixels(frame);
    EXPECT_EQ(shot(origin.x + 2, origin.y + 5), kRed);
    EXPECT_EQ(shot(origin.x + 12, origin.y + 5), kBlue);
    // Beside the half-size picture, the outside colour.
    const uint32_t outside = g_skinColors[kPicFrameOutsideColor].GetARGB() & 0xFFFFFFu;
    // Offset 20 is the first column past the 20 wide picture, and -1 the last before it.
    EXPECT_EQ(shot(origin.x + 20, origin.y + 5), outside);
    EXPECT_EQ(shot(origin.x - 1, origin.y + 5), outside);

    const struct
    {
        double asked;
        double kept;
    } limits[] = {{50, 20}, {0.01, 0.1}, {0, 0.1}, {-3, 0.1}, {std::nan(""), 0.1}, {3.5, 3.5}};
    // Zoom is kept between 0.1 and 20. Zero, negative values and NaN, which compares false with
    // both bounds, all end at 0.1, and a value in between is kept exactly.
    for (const auto& l : limits)
    {
        frame->SetZoom(l.asked, false);
        EXPECT_EQ(frame->GetZoom(), l.kept) << l.asked;
    }
}

TEST_F(OpenFileTest, LayersAreComposedAndSeenThroughTheGammaCurves)
{
    // The split equals the width, so the background is all red.
    BV::Picture* picture = TwoColourPicture(20, 20, 20);
    // Covers columns and rows 5 to 8.
    auto* object = new BV::Object(GPoint(5, 5), GPoint(4, 4), picture);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *object->GetPixels()->GetPixelPtr(x, y) = 0xFF008000u;
    ASSERT_TRUE(picture->InsertLayer(object, 1));
    // Half-transparent grey over white in the bottom corner of the background.
    *picture->GetLayer(0)->GetPixels()->GetPixelPtr(19, 19) = 0x80000000u;

    // The result is row after row without padding, so the pixel at x, y is at y * 20 + x; the
    // corner 19, 19 is the last of the 400.
    const std::vector<uint32_t> plain = TPicFrame::ComposeForDisplay(*picture);
    ASSERT_EQ(plain.size(), 400u);
    EXPECT_EQ(plain[0], kRed);
    EXPECT_EQ(plain[6 * 20 + 6], 0x008000u);
    // Black at alpha 128 over white: 255 * (255 - 128) / 255 = 127, or 0x7F in each channel.
    EXPECT_EQ(plain[19 * 20 + 19], 0x7F7F7Fu);
    // The picture itself keeps its layers.
    EXPECT_EQ(picture->GetLayerCount(), 2);

    // Only red gets a curve; with exponent 1 green and blue pass unchanged, which shows that each
    // channel has its own table.
    BuildGammaTables(true, 2.0, 1.0, 1.0);
    const std::vector<uint32_t> gamma = TPicFrame::ComposeForDisplay(*picture);
    ASSERT_EQ(gamma.size(), 400u);
    // Red 127 is shown as (127 / 255) ^ (1 / 2) * 255; green and blue stay.
    EXPECT_EQ(gamma[19 * 20 + 19], uint32_t(MonitorGammaTable[127]) << 16 | 0x7F7Fu);
    // The formula gives 179.96, which is cut off, not rounded.
    EXPECT_EQ(MonitorGammaTable[127], 179);

    TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
    ASSERT_NE(frame, nullptr);
    ClientPixels shot = PicturePixels(frame);
    // Fully opaque green with no red in it: the curves leave it as it is.
    EXPECT_EQ(shot(6, 6), 0x008000u);
    // The window shows the half-transparent black over the checkerboard's grey square (0xD0) there.
    const uint32_t over = shot(19, 19);
    // Here the background is the checkerboard, not the white of ComposeForDisplay: (208 * 127 +
    // 127) / 255 = 104. Green and blue show that 104, red its entry in the gamma table, with 1
    // allowed for rounding.
    const int grey = (0xD0 * (255 - 0x80) + 127) / 255;
    EXPECT_NEAR(int(over >> 16 & 0xFF), MonitorGammaTable[grey], 1);
    EXPECT_NEAR(int(over >> 8 & 0xFF), grey, 1);
    EXPECT_NEAR(int(over & 0xFF), grey, 1);
}

TEST_F(OpenFileTest, AChangedPictureIsShownAnew)
{
    TPicFrame* frame = m_form->Files().OpenPictureWindow(TwoColourPicture(20, 20, 20));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(PicturePixels(frame)(5, 5), kRed);
    BV::Picture* picture = frame->GetPicture();
    *picture->GetLayer(0)->GetPixels()->GetPixelPtr(5, 5) = 0xFF00FF00u;
    // Writing to the pixels does not tell the window. This call makes it compose the picture
    // again; without it the old red could stay on screen.
    picture->NotifyPictureChanged(false);
    EXPECT_EQ(PicturePixels(frame)(5, 5), 0x00FF00u);
    EXPECT_EQ(PicturePixels(frame)(6, 5), kRed);
}

TEST_F(OpenFileTest, TheSameFileTwiceOnlyBringsItsWindowToTheFront)
{
    const std::string a = Write("a.png", TwoColourPicture(10, 10, 5), ImageFormatPNG);
    const std::string b = Write("b.png", TwoColourPicture(10, 10, 5), ImageFormatPNG);
    TPicFrame* first = Open(a);
    TPicFrame* second = Open(b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetTopWindow(m_panel->GetPeer()->GetHandle()), second->GetHandle());
    // Kept for comparing: the same pointer later shows that the file was not loaded again into the
    // open window.
    BV::Picture* picture = first->GetPicture();

    EXPECT_EQ(Open(a), first);
    EXPECT_EQ(m_panel->GetFrames().size(), 2u);
    EXPECT_EQ(first->GetPicture(), picture);
    EXPECT_EQ(m_form->GetActivePicture(), picture);
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(second->IsActive());
    // Being active and lying in front are separate states, so both are checked.
    EXPECT_EQ(GetTopWindow(m_panel->GetPeer()->GetHandle()), first->GetHandle());
    EXPECT_EQ(m_form->Files().FindFrameByFileName(GFileName(b.c_str())), second);
}

TEST_F(OpenFileTest, NamesDifferingInCaseAreDifferentFiles)
{
    // All red here and all blue in the next file, so one pixel tells which of the two a window
    // shows. The test needs a file system that tells capitals from small letters.
    const std::string lower = Write("photo.png", TwoColourPicture(10, 10, 10), ImageFormatPNG);
    const std::string upper = Write("Photo.png", TwoColourPicture(10, 10, 0), ImageFormatPNG);
    TPicFrame* first = Open(lower);
    ASSERT_NE(first, nullptr);
    // Asked before the second file is opened: the window of the first must not answer for it.
    EXPECT_EQ(m_form->Files().FindFrameByFileName(GFileName(upper.c_str())), nullptr);
    TPicFrame* second = Open(upper);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(m_panel->GetFrames().size(), 2u);
    // Each shows its own file.
    EXPECT_EQ(PicturePixels(second)(5, 5), kBlue);
    EXPECT_EQ(Open(lower), first);
    EXPECT_EQ(PicturePixels(first)(5, 5), kRed);
}

// Each bad file: the message names it and tells why it cannot be opened.
TEST_F(OpenFileTest, MissingAndBrokenFilesAreReportedWithoutAWindow)
{
    const std::string missing = m_dir + "gone away.png";
    EXPECT_EQ(Open(missing), nullptr);
    ASSERT_EQ(m_boxes.size(), 1u);
    // A missing file has a message of its own, unlike the two-line one for files that are there
    // but cannot be read as pictures.
    EXPECT_EQ(m_boxes[0], "File \"" + missing + "\" not found!");

    const std::string png = Write("cut.png", TwoColourPicture(64, 64, 32), ImageFormatPNG);
    const std::string bytes = testenv::ReadFile(png);
    // Long enough for the half file to reach past the 20 bytes kept for "header.png".
    ASSERT_GT(bytes.size(), 60u);
    const std::string damaged = "The file is damaged or incomplete.";
    const std::string badHeader =
        "The file is damaged, or it does not hold the kind of picture its name says.";
    // Twenty bytes hold the signature, the chunk's length and type and the width, so the header
    // breaks off before the height. The same plain text gets another reason as .png than as .jpg.
    // The huge picture is valid, but at four bytes a pixel it would need 3.6 GB.
    const struct
    {
        std::string name;
        std::string content;
        std::string reason;
    } broken[] = {
        {"cut.png", bytes.substr(0, bytes.size() / 2), damaged},
        {"header.png", bytes.substr(0, 20), badHeader},
        {"empty.png", "", "The file is empty."},
        {"text.png", "not a picture at all\n", "The file holds no picture in a format that can be opened."},
        {"text.jpg", "not a picture at all\n", badHeader},
        {"huge.png", HugePng(30000, 30000), "The picture is too large for the memory available."},
    };
    for (const auto& b : broken)
    {
        // Cleared for each file, so that the one box counted below belongs to this case.
        m_boxes.clear();
        ASSERT_TRUE(testenv::WriteFile(m_dir + b.name, b.content));
        EXPECT_EQ(Open(m_dir + b.name), nullptr) << b.name;
        ASSERT_EQ(m_boxes.size(), 1u) << b.name;
        EXPECT_EQ(m_boxes[0], "The picture \"" + m_dir + b.name + "\" cannot be opened.\n" + b.reason)
            << b.name;
    }
    EXPECT_TRUE(m_panel->GetFrames().empty());
    EXPECT_EQ(m_form->GetActivePicture(), nullptr);
}

// A file the user may not read: the message says so. Root reads every file, so then the file is
// opened in a child process as nobody, from a folder outside the private test folder.
TEST_F(OpenFileTest, AFileThatMayNotBeReadIsReportedAsSuch)
{
    // mkdtemp writes the final name into this array, so it cannot be a constant.
    char base[] = "/tmp/openfile-locked-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    // mkdtemp gives the folder to its owner alone. Others must be able to enter it, or the child
    // would fail at the folder and not at the file.
    chmod(base, 0755);
    const std::string path = std::string(base) + "/locked.png";
    // The content is a valid picture, so the missing permission is the only thing that can stop
    // it.
    ASSERT_TRUE(testenv::WriteFile(
        path, testenv::ReadFile(Write("open.png", TwoColourPicture(8, 8, 4), ImageFormatPNG))));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const std::string expected =
        "The picture \"" + path + "\" cannot be opened.\nYou have no permission to read the file.";
    // Gives a number and uses no EXPECT, because a check that failed in the child process would
    // not be counted in this one.
    const auto body = [&]
    {
        m_boxes.clear();
        const bool opened = Open(path) != nullptr;
        return opened ? 1 : m_boxes.size() != 1 ? 2 : m_boxes[0] != expected ? 3 : 0;
    };
    int result = -1;
    if (geteuid() == 0)
    {
        testenv::ForkedChild child(
            [&]
            {
                // The group first: once the user id is given up, the process may no longer change
                // its group. A result of 9 means that root could not be left.
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    return 9;
                return body();
            },
            false);
        result = child.Result();
    }
    else
        result = body();
    // Removed before the result is checked, so the folder goes even when the test fails.
    std::filesystem::remove_all(base);
    EXPECT_EQ(result, 0) << "1: opened, 2: not one message, 3: another message";
}

// A loader service that answers every load with one result.
class FixedResultLoader : public LoaderService
{
  public:
    // Lets a test choose the result code without needing a file that causes it. The picture handed
    // back is always null, so only codes of a failed load make sense here.
    explicit FixedResultLoader(unsigned char result) : m_result(result) {}
    bool LoadMask(const GFileName&, BV::Picture*) override { return false; }
    bool SaveMask(const GFileName&, BV::Picture*) override { return false; }
    bool ReadImageInfo(const GFileName&, Thumbnail&, bool, const GPoint&, unsigned char*) override
    {
        return false;
    }
    unsigned char Load(const GFileName&, BV::Picture*& picture, unsigned char, bool, bool,
                       const GParamSet*) override
    {
        picture = nullptr;
        return m_result;
    }
    unsigned char LoadFromStream(GStream&, GImageFormat, BV::Picture*& picture) override
    {
        picture = nullptr;
        return m_result;
    }

  private:
    unsigned char m_result;
};

// Each case: the loader's result, the message shown.
TEST_F(OpenFileTest, EachLoadResultHasItsMessage)
{
    // The file exists and is sound, so no message about the file itself gets in the way of the
    // loader's result.
    const std::string path = Write("fine.png", TwoColourPicture(4, 4, 2), ImageFormatPNG);
    const struct
    {
        unsigned char result;
        std::string message;
    } cases[] = {
        {1,
         "The picture cannot be loaded as the properties of the necessary picture format are not supported."},
        {2, "Application has run out of memory!"},
        {3, "No suitable load plug-in found!"},
        {4, "No suitable load plug-in found!"},
        {255, "No suitable load plug-in found!"},
    };
    // Codes 4 and 255 get the same message as 3, which shows that a code without a message of its
    // own falls back to that one.
    for (const auto& c : cases)
    {
        FixedResultLoader loader(c.result);
        Core::SetLoaderSrv(&loader);
        m_boxes.clear();
        EXPECT_EQ(Open(path), nullptr) << int(c.result);
        ASSERT_EQ(m_boxes.size(), 1u) << int(c.result);
        EXPECT_EQ(m_boxes[0], c.message) << int(c.result);
    }
    // The loaders above lived only for one pass of the loop, so the real one must be back before
    // anything else is loaded.
    Core::SetLoaderSrv(m_loader.get());
    EXPECT_TRUE(m_panel->GetFrames().empty());
    // The real loader opens the same file.
    m_boxes.clear();
    EXPECT_NE(Open(path), nullptr);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(OpenFileTest, UntitledPicturesAreNumberedAndModified)
{
    m_form->Files().OpenUntitledPicture(TwoColourPicture(8, 8, 4), false);
    m_form->Files().OpenUntitledPicture(TwoColourPicture(8, 8, 4), true);
    // Without a picture there is no window, and no number is used up.
    m_form->Files().OpenUntitledPicture(nullptr, true);
    ASSERT_EQ(m_panel->GetFrames().size(), 2u);
    // The second argument, false for one and true for the other, makes no difference to the name.
    const char* const names[] = {"Screenshot1", "Screenshot2"};
    for (size_t i = 0; i < 2; ++i)
    {
        auto* frame = dynamic_cast<TPicFrame*>(m_panel->GetFrames()[i]);
        ASSERT_NE(frame, nullptr);
        EXPECT_STREQ(frame->GetPicture()->GetFileName().GetData(), names[i]);
        // Marked as modified in the caption, beside its size and zoom.
        EXPECT_EQ(std::string(frame->GetCaption().GetData()), std::string(names[i]) + "*, [8x8]  100%");
        EXPECT_TRUE(frame->GetPicture()->IsModified());
    }
    // The counter went on only for the two pictures.
    EXPECT_EQ(m_form->Files().NextUntitledNumber(), 3);
    // Closed without the question that a modified picture's window asks.
    for (SkinForm* form : m_panel->GetFrames())
        dynamic_cast<TPicFrame*>(form)->GetPicture()->SetModified(false);
}

TEST_F(OpenFileTest, ANewWindowGetsTheUndoSettingsAndItsSessions)
{
    // A local object that Core only points to: it must be in place before the windows open and
    // outlast them.
    BV::SessionSrv sessions;
    Core::SetSessionSrv(&sessions);
    auto* defaultSession = new BV::DefaultSession();
    ASSERT_TRUE(sessions.StartSession(defaultSession));
    // Set before opening, because a picture gets these settings when its window is made.
    g_config.undoSettings.limitSteps = true;
    g_config.undoSettings.maxSteps = 7;

    TPicFrame* plain = m_form->Files().OpenPictureWindow(TwoColourPicture(8, 8, 4));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPicture()->GetModalSessionCount(), 1);
    EXPECT_EQ(plain->GetPicture()->GetTopModalSession()->GetType(), BV::Session::TypeDefaultModal);
    EXPECT_TRUE(plain->GetPicture()->GetUndoSettings().limitSteps);
    EXPECT_EQ(plain->GetPicture()->GetUndoSettings().maxSteps, 7);
    // One layer: the object manager stays as it was.
    EXPECT_FALSE(defaultSession->GetControlVisible(38));

    // The object makes a second layer, and that is what shows the object manager.
    BV::Picture* layered = TwoColourPicture(8, 8, 4);
    ASSERT_TRUE(layered->InsertLayer(new BV::Object(GPoint(1, 1), GPoint(2, 2), layered), 1));
    ASSERT_NE(m_form->Files().OpenPictureWindow(layered), nullptr);
    EXPECT_TRUE(defaultSession->GetControlVisible(38));

    // Closed here and not left to TearDown, as the pictures still have sessions of the local
    // service.
    while (!m_panel->GetFrames().empty())
        m_panel->GetFrames().back()->CloseWindow();
    Pump();
    Core::SetSessionSrv(nullptr);
}

TEST_F(OpenFileTest, NewWindowsAreSizedByTheAutoSizeSetting)
{
    // Too large for the 640 x 480 area: zoomed to fit whole, at the area's corner.
    TPicFrame* large = m_form->Files().OpenPictureWindow(TwoColourPicture(2000, 1500, 1000));
    ASSERT_NE(large, nullptr);
    const int frameWidth = large->GetFrameWidth(false);
    const int frameHeight = large->GetFrameHeight(false);
    EXPECT_GT(frameHeight, 0);
    // The smaller ratio wins, so that both sides fit. 2000 x 1500 has the shape of 640 x 480, and
    // each side alone would give 0.32; what the window's frame takes from each side decides.
    EXPECT_DOUBLE_EQ(large->GetZoom(), std::min((640.0 - frameWidth) / 2000, (480.0 - frameHeight) / 1500));
    const GPoint zoomed = large->GetZoomedSize();
    EXPECT_EQ(large->GetBoundsRect(), GRect(0, 0, zoomed.x + frameWidth, zoomed.y + frameHeight));
    EXPECT_LE(zoomed.x + frameWidth, 640);
    EXPECT_LE(zoomed.y + frameHeight, 480);
    // Nothing to scroll: the whole picture shows.
    EXPECT_EQ(large->GetSkinClientSize(), zoomed);
    ClientPixels shot = Pixels(large);
    // The colours meet at half the zoomed width; the points beside it stay 3 pixels away, where
    // scaling does not blend them.
    EXPECT_EQ(shot(10, 100), kRed);
    EXPECT_EQ(shot(zoomed.x / 2 - 3, 100), kRed);
    EXPECT_EQ(shot(zoomed.x / 2 + 3, 100), kBlue);
    EXPECT_EQ(shot(zoomed.x - 1, zoomed.y - 1), kBlue);
    large->CloseWindow();
    Pump();

    // Off: at 100 %, the window as large as the area allows, the rest to scroll to.
    g_config.autoSize = false;
    // At 100 % the same picture is larger than the area both ways, so the window takes the whole
    // 640 x 480.
    TPicFrame* unscaled = m_form->Files().OpenPictureWindow(TwoColourPicture(2000, 1500, 1000));
    ASSERT_NE(unscaled, nullptr);
    EXPECT_EQ(unscaled->GetZoom(), 1.0);
    EXPECT_EQ(unscaled->GetSize(), GPoint(640, 480));
    EXPECT_EQ(unscaled->GetScrollRanges(), GPoint(2000, 1500));
    // The window opens on the picture's middle, where red meets blue.
    const int edge = unscaled->PictureToWindow(GPoint(1000, 0)).x;
    // Keeps the two points read below, 3 pixels either side of the edge, inside the client area.
    ASSERT_GT(edge, 10);
    ASSERT_LT(edge, unscaled->GetSkinClientWidth() - 10);
    shot = Pixels(unscaled);
    EXPECT_EQ(shot(edge - 3, 100), kRed);
    EXPECT_EQ(shot(edge + 3, 100), kBlue);
}

TEST_F(OpenFileTest, WindowsOpenMaximisedWhileTheAreaIsMaximised)
{
    TPicFrame* first = m_form->Files().OpenPictureWindow(TwoColourPicture(30, 30, 10));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsMaximized());
    first->Maximize();
    // Maximizing one window switches the whole panel to this mode, and a window opened later takes
    // its state from it.
    ASSERT_TRUE(m_panel->IsMaximizedMode());
    TPicFrame* second = m_form->Files().OpenPictureWindow(TwoColourPicture(30, 30, 10));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsMaximized());
    EXPECT_EQ(second->GetBoundsRect(), GRect(0, 0, 640, 480));
}

TEST_F(OpenFileTest, ClosingAWindowDeletesItsPictureAndActivatesTheNext)
{
    TPicFrame* first = m_form->Files().OpenPictureWindow(TwoColourPicture(10, 10, 5));
    TPicFrame* second = m_form->Files().OpenPictureWindow(TwoColourPicture(10, 10, 5));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(m_form->GetActiveFrame(), second);
    EXPECT_TRUE(second->CloseWindow());
    // Looked at before any message is pumped: the list and the active frame have to be right as
    // soon as CloseWindow returns.
    EXPECT_EQ(m_panel->GetFrames(), std::vector<SkinForm*>{first});
    EXPECT_EQ(m_form->GetActiveFrame(), first);
    EXPECT_EQ(m_form->GetActivePicture(), first->GetPicture());
    Pump();
    EXPECT_TRUE(first->CloseWindow());
    // With the last window closed both become null, so nothing still points to the deleted
    // picture.
    EXPECT_EQ(m_form->GetActivePicture(), nullptr);
    EXPECT_EQ(m_form->GetActiveFrame(), nullptr);
    Pump();
    EXPECT_TRUE(m_panel->GetFrames().empty());
}

TEST_F(OpenFileTest, TheCaptionButtonsOfAMaximizedWindowRestoreAllAndCloseTheActiveOne)
{
    TPicFrame* first = m_form->Files().OpenPictureWindow(TwoColourPicture(30, 30, 10));
    TPicFrame* second = m_form->Files().OpenPictureWindow(TwoColourPicture(30, 30, 10));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->Maximize();
    // Only the first was told to maximize; the second follows, as the mode holds for all windows
    // of the panel.
    ASSERT_TRUE(second->IsMaximized());
    ASSERT_TRUE(m_form->GetButtons().GetChildRestoreButton()->visible);
    // Calls the handler directly with its own button, as a click would, so no mouse position is
    // needed.
    m_form->GetButtons().GetChildRestoreButton()->clickHandler(m_form->GetButtons().GetChildRestoreButton());
    EXPECT_TRUE(first->IsRestored());
    EXPECT_TRUE(second->IsRestored());
    EXPECT_FALSE(m_panel->IsMaximizedMode()) << "the next window would open maximized";
    EXPECT_FALSE(m_form->GetButtons().GetChildRestoreButton()->visible);

    // Maximized again to be in the state in which the caption buttons serve the picture window.
    second->Maximize();
    ASSERT_EQ(m_form->GetActiveFrame(), second);
    // Taken before the closing, to show that the other window kept its picture.
    BV::Picture* remaining = first->GetPicture();
    m_form->GetButtons().GetChildCloseButton()->clickHandler(m_form->GetButtons().GetChildCloseButton());
    Pump();
    EXPECT_EQ(m_panel->GetFrames(), std::vector<SkinForm*>{first});
    EXPECT_EQ(m_form->GetActiveFrame(), first);
    EXPECT_EQ(m_form->GetActivePicture(), remaining);
    EXPECT_EQ(m_panel->FindFrameOfPicture(remaining), first);
}

TEST_F(OpenFileTest, LooksWithTheRealSkins)
{
    const std::string png = Write("skinned.png", TwoColourPicture(200, 120, 100), ImageFormatPNG);
    TPicFrame* frame = Open(png);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsSkinApplied());
    // The client area has exactly the picture's size, so the points below count in picture pixels.
    EXPECT_TRUE(frame->IsActive());
    // The frame around the picture comes from the skin; the picture fills the client area.
    EXPECT_EQ(frame->GetSkinClientSize(), GPoint(200, 120));
    Pump();
    const raster::OwnedSurface shot = win32::ReadWindowPixels(m_form->GetHandle());
    Save(shot, "picture-window");
    RECT formRect;
    RECT frameRect;
    GetWindowRect(m_form->GetHandle(), &formRect);
    GetWindowRect(frame->GetHandle(), &frameRect);
    const GRect margins = frame->GetFrameMargins();
    // Both rectangles are in screen coordinates, but the shot starts at the form's corner. The
    // difference gives the frame's place in the shot, and its margins lead on to the picture's
    // first pixel.
    const int x = frameRect.left - formRect.left + margins.left;
    const int y = frameRect.top - formRect.top + margins.top;
    // The colours meet at column 100, so 50 and 150 lie well inside each half.
    EXPECT_EQ(PixelAt(shot, x + 50, y + 60), kRed);
    EXPECT_EQ(PixelAt(shot, x + 150, y + 60), kBlue);
    // The skin's frame is not the picture.
    EXPECT_NE(PixelAt(shot, x - 1, y + 60), kRed);
}

} // namespace
