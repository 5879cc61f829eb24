// The "Save for Internet" wizard: its size estimate against the files the saver writes, the
// delayed recompression, its texts, and what OK and Cancel leave in the options and the picture.
#include "Core.h"
#include "ExifTags.h"
#include "ExifTestSupport.h"
#include "FormatTestSupport.h"
#include "GImageLoaderJPG.h"
#include "GParamSet.h"
#include "Headless.h"
#include "Layer.h"
#include "LoaderSrv.h"
#include "Object.h"
#include "OracleTools.h"
#include "Png.h"
#include "ServiceTestSupport.h"
#include "TJPEGWizard.h"
#include "TStaticText.h"
#include "TTrackBar.h"
#include "clock.h"
#include "windows.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

using namespace service_test;

namespace
{

// A picture that compresses like a photograph: smooth gradients with a little noise.
std::unique_ptr<BV::Picture> PhotoLike(int width, int height)
{
    auto picture = std::make_unique<BV::Picture>(GPoint(width, height));
    std::vector<unsigned char> bytes(size_t(width) * height * 4);
    // The fixed seed gives the same pixels on each call with the same size; tests that compare two
    // pictures rely on this.
    unsigned seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Unsigned arithmetic wraps around on overflow, which this generator needs.
            seed = seed * 1103515245u + 12345u;
            // The top five bits give 0 to 31, so the noise runs from -16 to 15. One value serves
            // all three colours of a pixel.
            const int noise = int(seed >> 27) - 16;
            unsigned char* p = &bytes[(size_t(y) * width + x) * 4];
            // Bytes are in the order blue, green, red, alpha. Without the clamp the noise would
            // wrap at the edges: at x = 0 a noise of -5 would become 251 instead of 0.
            p[0] = static_cast<unsigned char>(std::clamp(x * 255 / width + noise, 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp(y * 255 / height + noise, 0, 255));
            p[2] =
                static_cast<unsigned char>(std::clamp((x + y) * 128 / (width + height) + 64 + noise, 0, 255));
            p[3] = 255;
        }
    SetPixels(picture->GetLayer(0), bytes);
    return picture;
}

long FileSize(const std::string& path)
{
    struct stat st;
    // A missing file gives -1, which is below any valid estimate and so fails the size comparison.
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Drives the wizard without a screen or real waiting. A test sets the JPEG options first, then
// creates the wizard, which takes its starting quality from them. After that it moves the slider
// or clicks, advances m_clock and calls Pump, since timers and input take effect when their
// messages are dispatched.
class JPEGWizardTest : public LoaderTest
{
  protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // Injected events take their time from the same clock as the window code, so both move
        // together when a test advances it.
        display::SetEventClock([] { return win32::ClockMs(); });
        m_display = &display::UseHeadless();
        win32::input::Reset();
    }
    void TearDown() override
    {
        // Messages still queued are handled before the input state and the loader service are
        // taken down.
        Pump();
        win32::input::Reset();
        LoaderTest::TearDown();
    }
    void Pump()
    {
        MSG msg;
        // Stops when the queue is empty. The limit ends the loop even if handling a message keeps
        // producing another, as a window that never validates its paint area would.
        for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Writes into the options registered with the service, which the wizard and Save both work
    // from, so it must run before the wizard is created.
    void SetJpegOptions(int quality, bool progressive, bool holdExif)
    {
        GParamSet* options = srv->GetEncodeOptions(ImageFormatJPG);
        ASSERT_NE(options, nullptr);
        options->SetInt("Quality", quality);
        options->SetBool("Progressive", progressive);
        options->SetBool("HoldExif", holdExif);
    }
    int JpegInt(const char* key)
    {
        // Starts from -1, which no test expects, so a lookup that sets nothing fails the
        // comparison.
        int value = -1;
        srv->GetEncodeOptions(ImageFormatJPG)->GetInt(key, value);
        return value;
    }
    // Takes client coordinates, while the display expects screen ones. The final Pump means that
    // the click has been handled when this returns.
    void ClickClient(TJPEGWizard& wizard, int x, int y)
    {
        POINT p = {x, y};
        ClientToScreen(wizard.GetHandle(), &p);
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
        Pump();
    }
    void Shoot(TJPEGWizard& wizard, const std::string& name)
    {
        Pump();
        // Paints what is still invalid, so that the pixels read below show the current state.
        UpdateWindow(wizard.GetHandle());
        Pump();
        // Without the variable the method just brings the window up to date and writes nothing.
        if (const char* shots = std::getenv("BROVISTA_SHOTS"))
        {
            EXPECT_TRUE(display::SavePng(win32::ReadWindowPixels(wizard.GetHandle()),
                                         std::string(shots) + "/" + name + ".png",
                                         display::PngAlpha::Opaque));
        }
    }

    // Time moves by Advance, so the tests of the delay do not depend on how fast the machine is.
    win32::ManualClock m_clock{3000000};
    display::Headless* m_display = nullptr;
};

TEST_F(JPEGWizardTest, SizeEstimateMatchesTheSavedFile)
{
    std::unique_ptr<BV::Picture> picture = PhotoLike(320, 240);
    int previous = 0;
    for (int quality : {30, 90})
    {
        SCOPED_TRACE(quality);
        SetJpegOptions(quality, false, false);
        TJPEGWizard wizard(nullptr, picture.get(), srv.get());
        EXPECT_EQ(wizard.GetQuality(), quality);
        const int estimate = wizard.GetCompressedSize();
        ASSERT_GT(estimate, 0);
        const std::string path = dir + "q" + std::to_string(quality) + ".jpg";
        ASSERT_EQ(srv->Save(GFileName(path.c_str()), picture.get(), ImageFormatJPG, nullptr, true, false), 0);
        const long actual = FileSize(path);
        RecordProperty("size_q" + std::to_string(quality),
                       std::to_string(estimate) + " estimated, " + std::to_string(actual) + " in the file");
        // The file adds only its headers to the same compressed data.
        EXPECT_GE(actual, estimate);
        // The headers may take up to 64 bytes; a larger gap would mean that the estimate and the
        // saver compress differently.
        EXPECT_LE(actual - estimate, 64);
        // Starting from 0, this makes the size at quality 90 exceed the one at 30.
        EXPECT_GT(estimate, previous);
        previous = estimate;
    }
}

TEST_F(JPEGWizardTest, OnlyTheBackgroundLayerIsCompressed)
{
    SetJpegOptions(60, false, false);
    std::unique_ptr<BV::Picture> single = PhotoLike(120, 90);
    std::unique_ptr<BV::Picture> layered = PhotoLike(120, 90);
    // Covers x 10 to 49 and y 10 to 39 with random pixels, which compress badly, so the size would
    // change if the object were included. InsertLayer takes the raw pointer; the test does not
    // delete it.
    auto* object = new BV::Object(GPoint(10, 10), GPoint(40, 30), layered.get());
    SetPixels(object, RandomPixels(40, 30, 9));
    ASSERT_TRUE(layered->InsertLayer(object, -1));
    TJPEGWizard one(nullptr, single.get(), srv.get());
    TJPEGWizard two(nullptr, layered.get(), srv.get());
    EXPECT_GT(one.GetCompressedSize(), 0);
    // Both backgrounds hold identical pixels, so equal sizes show that the object was left out.
    EXPECT_EQ(one.GetCompressedSize(), two.GetCompressedSize());
    // The compressed look differs from the source but stays near it.
    const PixMapARGB32* source = single->GetLayer(0)->GetPixels();
    ASSERT_NE(one.GetTarget(), nullptr);
    // Compares 120 * 90 * 4 = 43200 bytes as one run, which relies on rows without padding.
    EXPECT_NE(std::memcmp(source->GetBits(), one.GetTarget()->GetBits(), size_t(120) * 90 * 4), 0);
}

TEST_F(JPEGWizardTest, QuickChangesCompressOnceAfterTheDelay)
{
    SetJpegOptions(75, false, false);
    std::unique_ptr<BV::Picture> picture = PhotoLike(64, 48);
    TJPEGWizard wizard(nullptr, picture.get(), srv.get());
    wizard.Show();
    Pump();
    const int atStart = wizard.GetCompressionCount();
    // The one compression so far is the wizard's own at the start, not one caused by a change.
    EXPECT_EQ(atStart, 1);
    const int sizeAt75 = wizard.GetCompressedSize();
    for (int quality : {60, 40, 20})
    {
        wizard.GetQualityBar()->SetPosition(quality);
        m_clock.Advance(50);
        Pump();
    }
    // At this point 150 ms have passed since the first change and 50 ms since the last, and
    // nothing has been compressed yet.
    EXPECT_EQ(wizard.GetCompressionCount(), atStart);
    // The quality follows the slider at once; just the compression waits.
    EXPECT_EQ(wizard.GetQuality(), 20);
    // Makes 160 ms since the last change, enough for the delay to run out. The three changes
    // together must add one compression.
    m_clock.Advance(110);
    Pump();
    EXPECT_EQ(wizard.GetCompressionCount(), atStart + 1);
    EXPECT_LT(wizard.GetCompressedSize(), sizeAt75);
    // The label must show the size of the new compression, not the one from quality 75.
    EXPECT_EQ(std::string(wizard.GetOutputLabel()->GetCaption().c_str()),
              std::string(TJPEGWizard::OutputText(wizard.GetCompressedSize()).GetData()));
    // The timer stopped: no more work without a change.
    m_clock.Advance(1000);
    Pump();
    EXPECT_EQ(wizard.GetCompressionCount(), atStart + 1);
    Shoot(wizard, "jpeg-wizard");
    wizard.Hide();
}

TEST_F(JPEGWizardTest, Texts)
{
    // 640 x 480 compressed to 30720 bytes.
    EXPECT_EQ(std::string(TJPEGWizard::OutputText(30720).GetData()),
              "Size of output file: \t 30720 bytes, 30.0 kB");
    // Three bytes a pixel give 640 * 480 * 3 = 921600 bytes, and 921600 / 30720 = 30.0.
    EXPECT_EQ(std::string(TJPEGWizard::CompressionText(30720, 640, 480).GetData()),
              "Compression factor: \t 1/30.0 ");
    // 30720 bytes are 245760 bits; at 56000 bits a second that is 4.39 s, shown as 4.4. At 384000
    // it is 0.64 s, shown as 0.6.
    EXPECT_EQ(std::string(TJPEGWizard::DownloadText(1, 30720).GetData()), "@ 56 KBps:  4.4 s");
    EXPECT_EQ(std::string(TJPEGWizard::DownloadText(4, 30720).GetData()), "@ 384 KBps: 0.6 s");
    // The speeds are numbered 1 to 4, so 5 gives an empty text.
    EXPECT_TRUE(TJPEGWizard::DownloadText(5, 30720).IsEmpty());
}

TEST_F(JPEGWizardTest, OkStoresTheChoiceAndTheNewExifCancelNothing)
{
    // A picture with an EXIF block naming a 1600 x 1200 picture.
    exif_test::BlockBuilder builder(false);
    builder.ifd0.push_back(exif_test::BlockBuilder::AsciiEntry(271, "Brovista"));
    builder.exif.push_back(builder.LongEntry(40962, 1600));
    builder.exif.push_back(builder.LongEntry(40963, 1200));
    const std::string block = builder.Block();
    for (bool ok : {false, true})
    {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        // Set again in each pass, together with a new picture, so that OK and Cancel start from
        // the same state. With HoldExif on, the compression deals with the EXIF block too.
        SetJpegOptions(80, false, true);
        std::unique_ptr<BV::Picture> picture = PhotoLike(64, 48);
        auto* tags = new ExifTags();
        // The block is allocated with malloc and handed to the tags, and the tags to the picture;
        // the test frees neither.
        auto* raw = static_cast<unsigned char*>(std::malloc(block.size()));
        std::memcpy(raw, block.data(), block.size());
        tags->SetRawBlock(raw);
        picture->SetExifTags(tags);
        // A copy of the bytes, since the block itself may be replaced later.
        const std::string before(reinterpret_cast<const char*>(tags->GetRawBlock()), tags->GetRawLength());

        TJPEGWizard wizard(nullptr, picture.get(), srv.get());
        wizard.Show();
        Pump();
        // The compression made a new block, but the picture keeps its own until OK.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(tags->GetRawBlock()), tags->GetRawLength()),
                  before);
        wizard.GetQualityBar()->SetPosition(35);
        // Lets the delay run out, so the compression at quality 35 is done before the click.
        m_clock.Advance(200);
        Pump();
        // Clicks at (150, 504) for OK or (246, 504) for Cancel, both in client coordinates.
        ClickClient(wizard, ok ? 113 + 37 : 209 + 37, 492 + 12);
        EXPECT_EQ(wizard.GetModalResult(), ok ? mrOk : mrCancel);
        // Cancel must leave the 80 set above even though the wizard has already compressed at 35.
        EXPECT_EQ(JpegInt("Quality"), ok ? 35 : 80);
        // Reads through the picture and not through the old pointer, because OK may have given the
        // picture other tags.
        const std::string after(reinterpret_cast<const char*>(picture->GetExifTags()->GetRawBlock()),
                                picture->GetExifTags()->GetRawLength());
        if (ok)
            EXPECT_NE(after, before);
        else
            EXPECT_EQ(after, before);
        wizard.Hide();
    }
}

// What the wizard shows as compressed is the picture as a JPEG of that quality holds it: the photo
// written by cjpeg at the quality (no chroma subsampling, as the program saves) and read by djpeg.
TEST_F(JPEGWizardTest, TheCompressedViewIsThePictureEncodedAndDecodedAgain)
{
    REQUIRE_TOOLS("cjpeg", "djpeg");
    // Neither side is a multiple of 8: 97 = 12 * 8 + 1 and 61 = 7 * 8 + 5. So the filling of
    // incomplete blocks at the right and bottom edges is compared too.
    const int width = 97, height = 61;
    std::unique_ptr<BV::Picture> picture = PhotoLike(width, height);
    const PixMapARGB32* source = picture->GetLayer(0)->GetPixels();
    // A binary PPM: a text header, then three bytes a pixel with no padding between rows.
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned char* p = source->GetBits() + (size_t(y) * width + x) * 4;
            // Turns blue, green, red into the red, green, blue of PPM and drops alpha.
            ppm += {char(p[2]), char(p[1]), char(p[0])};
        }
    ASSERT_TRUE(testenv::WriteFile(dir + "photo.ppm", ppm));
    for (int quality : {10, 50, 75, 95, 100})
    {
        SCOPED_TRACE(quality);
        SetJpegOptions(quality, false, false);
        TJPEGWizard wizard(nullptr, picture.get(), srv.get());
        const std::string jpeg = dir + "oracle" + std::to_string(quality) + ".jpg";
        int status = 0;
        // The integer DCT is named for both tools because other methods round differently, and the
        // comparison below allows no difference. The -baseline switch keeps quantization values
        // within 255, which matters at low qualities such as 10.
        testenv::RunCommand("cjpeg -quality " + std::to_string(quality) +
                                " -baseline -sample 1x1 -dct int -outfile " + jpeg + " " + dir + "photo.ppm",
                            &status);
        ASSERT_EQ(status, 0);
        const std::string decoded = testenv::RunCommand("djpeg -dct int -pnm " + jpeg, &status);
        ASSERT_EQ(status, 0);
        const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        // The header is checked first, since the pixel offsets below count from its end.
        ASSERT_EQ(decoded.substr(0, header.size()), header);
        ASSERT_EQ(decoded.size(), header.size() + size_t(width) * height * 3);
        const PixMapARGB32* target = wizard.GetTarget();
        ASSERT_NE(target, nullptr);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const unsigned char* p = target->GetBits() + (size_t(y) * width + x) * 4;
                const char* o = decoded.data() + header.size() + (size_t(y) * width + x) * 3;
                // A pixel counts once, whichever of its channels differ. The casts matter where
                // char is signed: a byte of 200 would otherwise compare as -56.
                differing += p[2] != (unsigned char)o[0] || p[1] != (unsigned char)o[1] ||
                             p[0] != (unsigned char)o[2] || p[3] != 255;
            }
        // One count for the 5917 pixels keeps a mismatch to a single failure.
        EXPECT_EQ(differing, 0);
        // The figures of that compression show from the start, without a change of the user's.
        EXPECT_EQ(wizard.GetCompressionCount(), 1);
        EXPECT_EQ(std::string(wizard.GetOutputLabel()->GetCaption().c_str()),
                  std::string(TJPEGWizard::OutputText(wizard.GetCompressedSize()).GetData()));
        EXPECT_EQ(
            std::string(wizard.GetCompressionLabel()->GetCaption().c_str()),
            std::string(TJPEGWizard::CompressionText(wizard.GetCompressedSize(), width, height).GetData()));
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(std::string(wizard.GetDownLabel(i)->GetCaption().c_str()),
                      std::string(TJPEGWizard::DownloadText(i, wizard.GetCompressedSize()).GetData()));
    }
}

} // namespace
