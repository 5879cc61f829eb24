// The JPX information through the real codec bridge library beside the program: a sidecar that
// turns a JPEG by a quarter opens the picture turned, and its thumbnail too. Runs once the library
// is built into the program's folder.
#include "Bridge.h"
#include "Core.h"
#include "FormatTestSupport.h"
#include "GImageLoaderJPG.h"
#include "JPX.h"
#include "LoaderSrv.h"
#include "Selection.h"
#include "ServiceTestSupport.h"
#include "Thumbnail.h"
#include "module.h"

#include <sys/stat.h>

#include <memory>

using namespace service_test;

namespace
{

// Runs the loader service over the codec bridge library found in the program's folder, with the
// use of JPX sidecars switched on. The fixture starts the bridge first, then the service, and
// makes the service known to Core; it takes them down in the reverse order. Each test writes a
// small two-colour JPEG, with or without a text sidecar of the same base name, and follows it
// along two paths: Load for the picture, and ReadImageInfo followed by ApplyToThumbnail for the
// preview. Which half comes out red or blue tells how the picture was turned.
class JpxEndToEnd : public ServiceTest
{
  protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        struct stat st;
        // A skip here leaves both pointers empty. TearDown still runs after it, and resetting
        // empty pointers does nothing.
        if (stat((win32::ProgramDir() + "/libBridge.so").c_str(), &st) != 0)
            GTEST_SKIP() << "libBridge.so is not built beside the test program yet";
        bool ok = false;
        bridge = std::make_unique<Bridge>(ok);
        ASSERT_TRUE(ok) << "the codec bridge library did not start";
        srv = std::make_unique<LoaderSrv>(GFileName((dir + "ImportExport.ini").c_str()));
        Core::SetLoaderSrv(srv.get());
        srv->GetSettings().applyJPX = true;
    }
    void TearDown() override
    {
        // Core was given a bare pointer, so it must let go before the service is destroyed. The
        // bridge was started before the service and goes after it.
        Core::SetLoaderSrv(nullptr);
        srv.reset();
        bridge.reset();
        ServiceTest::TearDown();
    }

    // 32 x 16: the left half red, the right half blue.
    std::string WriteHalves(const std::string& name)
    {
        std::vector<unsigned char> bytes(32 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
            {
                unsigned char* p = bytes.data() + (y * 32 + x) * 4;
                // Bytes run blue, green, red, alpha: column 15 gets 0, 0, 255, 255 (red) and
                // column 16 gets 255, 0, 0, 255 (blue).
                p[0] = x < 16 ? 0 : 255;
                p[1] = 0;
                p[2] = x < 16 ? 255 : 0;
                p[3] = 255;
            }
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(32, 16, bytes)};
        const std::string path = dir + name;
        // EXPECT rather than ASSERT, because ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(fmt_test::EncodeFile(path, ImageFormatJPG, layers), 0);
        return path;
    }

    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<LoaderSrv> srv;
};

bool IsRed(const unsigned char* p)
{
    // Wide limits instead of exact values, as JPEG coding shifts the colours a little.
    return p[2] > 200 && p[0] < 60;
}
bool IsBlue(const unsigned char* p)
{
    return p[0] > 200 && p[2] < 60;
}

TEST_F(JpxEndToEnd, QuarterTurnFromTheSidecar)
{
    const std::string path = WriteHalves("turned.jpg");
    // The remark before the signature line must not keep HasInfo from recognising the sidecar.
    ASSERT_TRUE(testenv::WriteFile(dir + "turned.jpx", "# turned once\nBrovista JPX 1\nrotate 90\n"));
    EXPECT_TRUE(JPX(GFileName(path.c_str()), *srv).HasInfo());

    BV::Picture* loaded = nullptr;
    ASSERT_EQ(srv->Load(GFileName(path.c_str()), loaded, 0, false, false, nullptr), 0);
    std::unique_ptr<BV::Picture> picture(loaded);
    ASSERT_EQ(picture->GetSize(), GPoint(16, 32));
    // Clockwise: the left half comes on top.
    const std::vector<unsigned char> pixels = PixelsOf(picture->GetLayer(0));
    // A row is now 16 pixels wide, so (8, 8) lies at byte (8 * 16 + 8) * 4 = 544, the middle of
    // the upper square; (8, 24) is the middle of the lower one.
    EXPECT_TRUE(IsRed(pixels.data() + (8 * 16 + 8) * 4));
    EXPECT_TRUE(IsBlue(pixels.data() + (24 * 16 + 8) * 4));
    EXPECT_EQ(picture->GetSelection()->GetSize(), GPoint(16, 32));

    Thumbnail record;
    ASSERT_TRUE(srv->ReadImageInfo(GFileName(path.c_str()), record, false, GPoint(0, 0), nullptr));
    std::vector<unsigned char> box(170 * 170 * 4, 0);
    ASSERT_TRUE(JPX(GFileName(path.c_str()), *srv).ApplyToThumbnail(GPoint(170, 170), box.data(), record));
    EXPECT_EQ(record.previewWidth, 16);
    EXPECT_EQ(record.previewHeight, 32);
    // Rows of the box are 170 pixels apart whatever the preview's size. The 16 x 32 preview is not
    // enlarged and starts at the box's top left corner.
    EXPECT_TRUE(IsRed(box.data() + (8 * 170 + 8) * 4));
    EXPECT_TRUE(IsBlue(box.data() + (24 * 170 + 8) * 4));
}

TEST_F(JpxEndToEnd, FileWithoutSidecarHasNoInformation)
{
    const std::string path = WriteHalves("plain.jpg");
    EXPECT_FALSE(JPX(GFileName(path.c_str()), *srv).HasInfo());
    BV::Picture* loaded = nullptr;
    ASSERT_EQ(srv->Load(GFileName(path.c_str()), loaded, 0, false, false, nullptr), 0);
    std::unique_ptr<BV::Picture> picture(loaded);
    EXPECT_EQ(picture->GetSize(), GPoint(32, 16));
    Thumbnail record;
    ASSERT_TRUE(srv->ReadImageInfo(GFileName(path.c_str()), record, false, GPoint(0, 0), nullptr));
    std::vector<unsigned char> box(170 * 170 * 4, 0);
    EXPECT_FALSE(JPX(GFileName(path.c_str()), *srv).ApplyToThumbnail(GPoint(170, 170), box.data(), record));

    // A sidecar of an unknown kind is no information either.
    ASSERT_TRUE(testenv::WriteFile(dir + "plain.jpx", "Something else 2\nrotate 90\n"));
    // A new JPX is built for this check, so it meets the sidecar written just before.
    EXPECT_FALSE(JPX(GFileName(path.c_str()), *srv).HasInfo());
}

} // namespace
