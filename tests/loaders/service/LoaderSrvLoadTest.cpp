// Opening files through the loader service: every format the pool reads, layered files, damaged
// files, the Photo CD question, the picture kinds, streams and header reads.
#include "FormatTestSupport.h"
#include "GImageLoaderBMP.h"
#include "GImageLoaderGIF.h"
#include "GImageLoaderHNI.h"
#include "GImageLoaderICO.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderLBM.h"
#include "GImageLoaderNVB.h"
#include "GImageLoaderPBM.h"
#include "GImageLoaderPCD.h"
#include "GImageLoaderPCX.h"
#include "GImageLoaderPGM.h"
#include "GImageLoaderPNG.h"
#include "GImageLoaderPPM.h"
#include "GImageLoaderPSD.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderRAS.h"
#include "GImageLoaderTGA.h"
#include "GImageLoaderTIF.h"
#include "GImageLoaderWMF.h"
#include "GParamSet.h"
#include "GcEditorPicture.h"
#include "LBMTestFiles.h"
#include "LoaderSrv.h"
#include "MemoryStream.h"
#include "MetafileTestFiles.h"
#include "Object.h"
#include "PcdTestFile.h"
#include "PeerProcess.h"
#include "Selection.h"
#include "ServiceTestSupport.h"

#include "TemplateEditorPicture.h"
#include "Thumbnail.h"
#include "VantorPicture.h"
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>

using namespace service_test;

namespace
{

// Opens files of every pool format through the loader service and holds the result against what
// the format's own loader decodes. Test files come from the format's saver, or are put together
// byte by byte by the helpers below where a case needs it. The tests share one pattern: Load or
// LoadFromStream returns 0 and hands over a picture that the test must delete, or returns another
// code and sets the pointer to null. After a failure the service's last reason and load problem
// tell why, and the next load replaces them.
class LoaderSrvLoad : public LoaderTest
{
  protected:
    // Writes a one-layer file of random pixels through the format's own saver.
    std::string WriteThroughLoader(GImageFormat format, const std::string& name, int width, int height)
    {
        const std::string path = dir + name;
        std::vector<fmt_test::Layer> layers{
            fmt_test::MakeLayer(width, height, RandomPixels(width, height, format))};
        EXPECT_EQ(fmt_test::EncodeFile(path, format, layers), 0) << name;
        return path;
    }
};

// An IFF file built by hand: the FORM head, the type ILBM, then the header, palette and pixel
// chunks.
std::string LbmFile()
{
    // 5 x 3, two colours, one plane, rows padded to 16 bits.
    std::string cmap("\x10\x20\x30\xF0\xE0\xD0", 6);
    std::string body;
    // 0xA8 is 10101000 and 0x50 is 01010000, so the first five bits give 1 0 1 0 1 in the middle
    // row and 0 1 0 1 0 in the other two. The zero byte fills the row to 16 bits.
    for (int row = 0; row < 3; ++row)
        body += std::string(1, char(row == 1 ? 0xA8 : 0x50)) + std::string(1, '\0');
    // The size field counts the data alone. An odd chunk is followed by a filler byte that is not
    // counted, so that the next chunk starts at an even offset.
    auto chunk = [](const std::string& id, const std::string& data)
    {
        return id + fmt_test::BigEndian32(uint32_t(data.size())) + data +
               (data.size() % 2 ? std::string(1, '\0') : "");
    };
    const std::string form =
        "ILBM" + chunk("BMHD", lbm_test::Bmhd(5, 3, 1, 0)) + chunk("CMAP", cmap) + chunk("BODY", body);
    // The outer size covers the type ILBM and the chunks, but not the eight bytes of FORM and the
    // size itself.
    return "FORM" + fmt_test::BigEndian32(uint32_t(form.size())) + form;
}

std::string WmfFile()
{
    metafile_test::Wmf w;
    // Two pixels of different colours are stretched over 20 x 10, the same area that the placeable
    // header announces.
    w.StretchDib(0, 0, 20, 10, 2, 1, metafile_test::Dib24(2, 1, {0xFF0000, 0x0000FF}));
    return w.Placeable(0, 0, 20, 10, 96, 0);
}

std::string PcdFile()
{
    pcd_test::PcdContent content;
    // The three patterns change from pixel to pixel yet stay within a byte: luma is masked to 0 to
    // 255, the first chroma runs from 100 to 131 and the second from 150 down to 119.
    content.luma = [](int, int x, int y) { return (x * 7 + y * 3) & 0xFF; };
    content.first = [](int, int x, int) { return 100 + (x & 31); };
    content.second = [](int, int, int y) { return 150 - (y & 31); };
    return pcd_test::MakePcdFile(content);
}

// The signature and header of a PNG of the size, 1-bit grey, and the start of its data: more than
// the program opens.
std::string HugePngHeader(uint32_t width, uint32_t height)
{
    const auto be32 = [](uint32_t v) { return fmt_test::BigEndian32(v); };
    const auto chunk = [&](const std::string& type, const std::string& data)
    {
        const std::string body = type + data;
        // PNG takes the checksum over the chunk's type and data but not over its length. A wrong
        // sum could get the file refused for damage instead of for its size.
        const uint32_t crc =
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        return be32(uint32_t(data.size())) + body + be32(crc);
    };
    // 13 bytes in all: two 4-byte sizes, then bit depth 1, colour type 0 (grey) and zeros for
    // compression, filter and interlace. The explicit length 5 is needed because the literal would
    // otherwise end at its first zero byte.
    const std::string ihdr = be32(width) + be32(height) + std::string("\x01\x00\x00\x00\x00", 5);
    // The data chunk holds just the two bytes of a zlib header, so the file stays tiny however
    // large a picture it announces.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
           chunk("IDAT", std::string("\x78\x01", 2)) + chunk("IEND", "");
}

// The picture holds what the loader itself decodes from the file: same layers, places, flags
// and pixels.
void ExpectSameAsLoader(const BV::Picture& picture, const std::string& path)
{
    // A second, separate decode of the same file serves as the reference. A failed ASSERT in here
    // leaves this helper only; the calling test goes on.
    const fmt_test::Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok()) << path;
    ASSERT_EQ(picture.GetLayerCount(), int(d.layers.size())) << path;
    EXPECT_EQ(picture.GetFormatId(), d.format);
    for (int i = 0; i < picture.GetLayerCount(); ++i)
    {
        SCOPED_TRACE(path + " layer " + std::to_string(i));
        const BV::Layer* layer = picture.GetLayer(i);
        const GLayerDesc& desc = d.layers[i].desc;
        ASSERT_EQ(layer->GetWidth(), int(desc.width));
        ASSERT_EQ(layer->GetHeight(), int(desc.height));
        // Layer 0 is the background; its place, name and flags are left out of the comparison, and
        // only its size and pixels count.
        if (i > 0)
        {
            EXPECT_EQ(layer->GetPosition(), GPoint(desc.left, desc.top));
            EXPECT_EQ(layer->GetName(), desc.name);
            EXPECT_EQ(layer->IsVisible(), desc.visible != 0);
            EXPECT_EQ(layer->GetTransparency(), desc.transparency);
            // The layer keeps the mix operation as a signed char, so the wider value from the file
            // is cut to its low byte before comparing.
            EXPECT_EQ(layer->GetMixOp(), static_cast<signed char>(desc.mixOperation & 0xFF));
        }
        // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing both pixel arrays.
        EXPECT_TRUE(PixelsOf(layer) == d.layers[i].pixels);
    }
}

TEST_F(LoaderSrvLoad, EveryFormatOfThePoolOpensAsItsLoaderReadsIt)
{
    struct Case
    {
        GImageFormat format;
        std::string name;
        std::string bytes; // empty: written through the format's saver
    };
    // Formats with an empty string go through WriteThroughLoader at 13 x 7, an odd width that
    // exercises row padding. The others bring their own bytes and sizes.
    const std::vector<Case> cases = {
        {ImageFormatBMP, "a.bmp", ""},
        {ImageFormatWMF, "a.wmf", WmfFile()},
        {ImageFormatICO, "a.ico", ""},
        {ImageFormatGIF, "a.gif", ""},
        {ImageFormatJPG, "a.jpg", ""},
        {ImageFormatNVB, "a.nvb", ""},
        {ImageFormatHNI, "a.hni", ""},
        {ImageFormatPCD, "a.pcd", PcdFile()},
        {ImageFormatPCX, "a.pcx", ""},
        {ImageFormatPNG, "a.png", ""},
        {ImageFormatPPM, "a.ppm", ""},
        {ImageFormatPGM, "a.pgm", ""},
        {ImageFormatPBM, "a.pbm", "P1\n5 3\n1 0 1 0 1\n0 1 0 1 0\n1 1 1 0 0\n"},
        {ImageFormatPSD, "a.psd", ""},
        {ImageFormatRAS, "a.ras", ""},
        {ImageFormatLBM, "a.lbm", LbmFile()},
        {ImageFormatTGA, "a.tga", ""},
        {ImageFormatTIF, "a.tif", ""},
    };
    // Ties the table to the pool: a format added to the pool without a case here fails at once.
    ASSERT_EQ(cases.size(), srv->GetFormats().size());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = dir + c.name;
        if (c.bytes.empty())
            path = WriteThroughLoader(c.format, c.name, 13, 7);
        else
            ASSERT_TRUE(testenv::WriteFile(path, c.bytes));
        BV::Picture* loaded = nullptr;
        // On failure the service's own reason text is printed with the case's name from the trace.
        ASSERT_EQ(srv->Load(GFileName(path.c_str()), loaded, 0, false, false, nullptr), 0)
            << srv->GetLastReasonText().GetData();
        std::unique_ptr<BV::Picture> picture(loaded);
        EXPECT_EQ(picture->GetFormatId(), c.format);
        EXPECT_EQ(picture->GetFileName(), GString(path.c_str()));
        // Loading must not count as a change, and the picture starts with its background current
        // and a selection as wide as itself.
        EXPECT_FALSE(picture->IsModified());
        EXPECT_EQ(picture->GetCurrentLayerIndex(), 0);
        EXPECT_EQ(picture->GetSelection()->GetWidth(), picture->GetWidth());
        ExpectSameAsLoader(*picture, path);
    }
}

TEST_F(LoaderSrvLoad, LayeredFilesOpenWithAllTheirLayers)
{
    for (GImageFormat format : {ImageFormatPSD, ImageFormatHNI})
    {
        SCOPED_TRACE(int(format));
        std::vector<fmt_test::Layer> layers;
        layers.push_back(fmt_test::MakeLayer(20, 16, RandomPixels(20, 16, 1)));
        layers.push_back(fmt_test::MakeLayer(6, 5, RandomPixels(6, 5, 2)));
        // This layer lies wholly inside the 20 x 16 background: columns 3 to 8, rows 9 to 13.
        layers.back().desc.left = 3;
        layers.back().desc.top = 9;
        layers.back().desc.name = "Sun";
        layers.back().desc.visible = 1;
        layers.back().desc.transparency = 30;
        layers.back().desc.mixOperation = 3;
        layers.push_back(fmt_test::MakeLayer(4, 7, RandomPixels(4, 7, 3)));
        // Two of its four columns lie left of the background. The negative offset must survive the
        // file, and the layer must not be clipped.
        layers.back().desc.left = -2;
        layers.back().desc.top = 1;
        layers.back().desc.name = "Hidden";
        // An invisible layer must still be loaded, not dropped; the count of 3 below depends on
        // it.
        layers.back().desc.visible = 0;
        const std::string path = dir + (format == ImageFormatPSD ? "layers.psd" : "layers.hni");
        ASSERT_EQ(fmt_test::EncodeFile(path, format, layers), 0);

        BV::Picture* loaded = nullptr;
        ASSERT_EQ(srv->Load(GFileName(path.c_str()), loaded, 0, false, false, nullptr), 0);
        std::unique_ptr<BV::Picture> picture(loaded);
        ASSERT_EQ(picture->GetLayerCount(), 3);
        // These checks use the numbers set above. ExpectSameAsLoader compares two readings of one
        // file, so it alone would not notice a value lost when the file was written.
        EXPECT_EQ(picture->GetLayer(1)->GetName(), GString("Sun"));
        EXPECT_EQ(picture->GetLayer(1)->GetPosition(), GPoint(3, 9));
        EXPECT_EQ(picture->GetLayer(1)->GetTransparency(), 30);
        EXPECT_EQ(picture->GetLayer(1)->GetMixOp(), 3);
        EXPECT_FALSE(picture->GetLayer(2)->IsVisible());
        EXPECT_EQ(picture->GetLayer(2)->GetPosition(), GPoint(-2, 1));
        ExpectSameAsLoader(*picture, path);
    }
}

// Each bad file: the reason the service records and the problem the user is told.
TEST_F(LoaderSrvLoad, DamagedOrMissingFilesLeaveNoPictureAndSayWhy)
{
    // The sound files from which the cut ones below are made; the PNG is also opened again at the
    // end of the test.
    const std::string good = WriteThroughLoader(ImageFormatPNG, "good.png", 40, 30);
    const std::string png = testenv::ReadFile(good);
    const std::string jpeg = testenv::ReadFile(WriteThroughLoader(ImageFormatJPG, "good.jpg", 40, 30));
    using Problem = LoaderSrv::LoadProblem;
    using Reason = LoaderSrv::Reason;
    struct Case
    {
        std::string name;
        // Missing and empty are different cases: without a value no file is written, while an
        // empty string writes a file of zero bytes.
        std::optional<std::string> bytes; // none: the file does not exist
        Reason reason;
        Problem problem;
    };
    // The reason is coarser than the problem: NoLoader stands beside UnknownFormat, BadHeader and
    // TooLarge. The 20 bytes of header.png hold the signature (8), length and type (8) and the
    // width (4), so the header breaks off before the height. cut.png keeps its whole header, so a
    // loader accepts it and fails only while decoding. huge.png announces 900 million pixels.
    const std::vector<Case> cases = {
        {"missing.png", std::nullopt, Reason::NotFound, Problem::NotFound},
        {"empty.png", "", Reason::EmptyFile, Problem::Empty},
        {"empty.jpg", "", Reason::EmptyFile, Problem::Empty},
        {"noise.png", std::string(300, '\x5A'), Reason::NoLoader, Problem::UnknownFormat},
        {"text.png", "not a picture at all\n", Reason::NoLoader, Problem::UnknownFormat},
        {"unknown.xyz", "not a picture at all", Reason::NoLoader, Problem::UnknownFormat},
        {"cut.png", png.substr(0, png.size() / 2), Reason::DecodeFailed, Problem::Damaged},
        {"header.png", png.substr(0, 20), Reason::NoLoader, Problem::BadHeader},
        {"text.jpg", "not a picture at all\n", Reason::NoLoader, Problem::BadHeader},
        // A JPEG cut within its scan decodes as far as it goes; one that ends before its scan has no
        // picture to read.
        {"header.jpg", jpeg.substr(0, jpeg.find("\xFF\xDA")), Reason::NoLoader, Problem::BadHeader},
        {"huge.png", HugePngHeader(30000, 30000), Reason::NoLoader, Problem::TooLarge},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + c.name;
        if (c.bytes)
        {
            ASSERT_TRUE(testenv::WriteFile(path, *c.bytes));
        }
        // A pointer that is not null and is never followed: the check below then proves that Load
        // itself clears it on failure.
        BV::Picture* picture = reinterpret_cast<BV::Picture*>(1);
        EXPECT_EQ(srv->Load(GFileName(path.c_str()), picture, 0, false, false, nullptr),
                  LoaderSrv::ResultFailed);
        EXPECT_EQ(picture, nullptr);
        EXPECT_EQ(srv->GetLastReason(), c.reason);
        EXPECT_EQ(srv->GetLastLoadProblem(), c.problem);
        // Here the loader took the file and gave up itself, so its own error code must have been
        // kept.
        if (c.reason == LoaderSrv::Reason::DecodeFailed)
        {
            EXPECT_NE(srv->GetLastLoaderCode(), 0);
        }
    }
    // The same service opens a sound file afterwards.
    BV::Picture* loaded = nullptr;
    // The service has just failed many times. Success must clear both the reason and the problem,
    // or a caller would see the last failure again.
    EXPECT_EQ(srv->Load(GFileName(good.c_str()), loaded, 0, false, false, nullptr), 0);
    EXPECT_EQ(srv->GetLastReason(), LoaderSrv::Reason::None);
    EXPECT_EQ(srv->GetLastLoadProblem(), LoaderSrv::LoadProblem::None);
    delete loaded;
}

// A file the user may not read says so. Root reads everything: then the load runs in a child
// process as nobody, on a file in a folder outside the private test folder.
TEST_F(LoaderSrvLoad, AFileThatMayNotBeReadSaysSo)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the six
    // X characters.
    char base[] = "/tmp/loadsrv-locked-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    // mkdtemp makes the folder for its owner alone. Others must be able to enter it, so that the
    // refusal comes from the file's mode and not from the folder's.
    chmod(base, 0755);
    const std::string path = std::string(base) + "/locked.png";
    ASSERT_TRUE(
        testenv::WriteFile(path, testenv::ReadFile(WriteThroughLoader(ImageFormatPNG, "open.png", 8, 8))));
    // The mode is taken away only after the content is written, since an ordinary user could not
    // open the file afterwards.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // Gives the problem as a plain int so that the child process can hand it back as its result.
    // The picture stays null when the load fails, and deleting null does nothing.
    const auto problemOfLoad = [&]
    {
        BV::Picture* picture = nullptr;
        srv->Load(GFileName(path.c_str()), picture, 0, false, false, nullptr);
        delete picture;
        return int(srv->GetLastLoadProblem());
    };
    int problem = -1;
    if (geteuid() == 0)
    {
        // The rights are given up in the child only; the test process stays root and can go on
        // cleaning up.
        testenv::ForkedChild child(
            [&]
            {
                // The group goes first: once the user is changed, the process has no right left to
                // change its group. 99 marks a child that could not give up its rights.
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    return 99;
                return problemOfLoad();
            },
            false);
        problem = child.Result();
    }
    else
        problem = problemOfLoad();
    // Removed before the check, so the folder goes whatever the outcome. Deleting needs rights on
    // the folder, not on the file.
    std::filesystem::remove_all(base);
    EXPECT_EQ(problem, int(LoaderSrv::LoadProblem::NoPermission));
}

TEST_F(LoaderSrvLoad, PhotoCdAsksTheResolution)
{
    const std::string path = dir + "photo.pcd";
    ASSERT_TRUE(testenv::WriteFile(path, PcdFile()));
    BV::Picture* loaded = nullptr;

    // The loader's default resolution: Base.
    ASSERT_EQ(srv->Load(GFileName(path.c_str()), loaded, 0, false, false, nullptr), 0);
    EXPECT_EQ(loaded->GetSize(), GPoint(768, 512));
    delete loaded;

    // The caller's decode parameters preset the dialog, whose choice sets the size.
    GParamSet params;
    // Resolution 2 is one step below the default 3 and halves each side: 768 x 512 becomes 384 x
    // 256.
    params.SetInt("Resolution", 2);
    ASSERT_EQ(srv->Load(GFileName(path.c_str()), loaded, 0, false, false, &params), 0);
    EXPECT_EQ(loaded->GetSize(), GPoint(384, 256));
    delete loaded;
    // ...and is not stored.
    int stored = 0;
    // The pool's stored options must still hold 3, or one caller's choice would carry over to the
    // next load.
    ASSERT_TRUE(srv->GetPool()->GetDecodeOptions(ImageFormatPCD)->GetInt("Resolution", stored));
    EXPECT_EQ(stored, 3);

    // From here the options dialog answers with Cancel without being shown a user.
    TLoaderOptionsDlg::SetAnswerForTests(mrCancel);
    loaded = reinterpret_cast<BV::Picture*>(1);
    // Cancelling has its own result, apart from ResultFailed, and like a failure it leaves the
    // pointer null.
    EXPECT_EQ(srv->Load(GFileName(path.c_str()), loaded, 0, false, false, nullptr),
              LoaderSrv::ResultCancelled);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(srv->GetLastReason(), LoaderSrv::Reason::DialogCancelled);
}

TEST_F(LoaderSrvLoad, MakesThePictureKindAskedFor)
{
    const std::string path = WriteThroughLoader(ImageFormatBMP, "kind.bmp", 9, 4);
    for (unsigned char kind : {0, 1, 3, 4, 5, 9})
    {
        SCOPED_TRACE(int(kind));
        BV::Picture* loaded = nullptr;
        ASSERT_EQ(srv->Load(GFileName(path.c_str()), loaded, kind, false, false, nullptr), 0);
        std::unique_ptr<BV::Picture> picture(loaded);
        // Kinds 3, 4 and 5 come back as asked. For 0, 1 and 9 the service must fall back to a
        // plain picture instead of failing.
        const unsigned char expected =
            kind == 3 || kind == 4 || kind == 5 ? kind : static_cast<unsigned char>(BV::Picture::KindPlain);
        EXPECT_EQ(picture->GetKind(), expected);
        EXPECT_EQ(picture->GetSize(), GPoint(9, 4));
    }
}

TEST_F(LoaderSrvLoad, ResolutionOfTheFileOr72)
{
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(4, 4, RandomPixels(4, 4, 9))};
    const std::string with = dir + "dpi.png", without = dir + "nodpi.png";
    ASSERT_EQ(fmt_test::EncodeFile(with, ImageFormatPNG, layers, nullptr, 300, 150), 0);
    ASSERT_EQ(fmt_test::EncodeFile(without, ImageFormatPNG, layers, nullptr, 0, 0), 0);
    BV::Picture* loaded = nullptr;
    ASSERT_EQ(srv->Load(GFileName(with.c_str()), loaded, 0, false, false, nullptr), 0);
    // PNG stores whole pixels per metre: 300 per inch becomes 11811 and reads back as 299.9994,
    // hence the tolerance of 1.
    EXPECT_NEAR(loaded->GetResolutionX(), 300, 1);
    EXPECT_NEAR(loaded->GetResolutionY(), 150, 1);
    delete loaded;
    ASSERT_EQ(srv->Load(GFileName(without.c_str()), loaded, 0, false, false, nullptr), 0);
    // Without a resolution in the file the value is the fixed 72, so it is compared exactly.
    EXPECT_EQ(loaded->GetResolutionX(), 72);
    EXPECT_EQ(loaded->GetResolutionY(), 72);
    delete loaded;
}

TEST_F(LoaderSrvLoad, FromStreamFlattensAndRefusesFileLoaders)
{
    const std::string path = WriteThroughLoader(ImageFormatJPG, "s.jpg", 16, 8);
    const std::string bytes = testenv::ReadFile(path);
    // Something before the picture: the stream is read from where it stands.
    const std::string padded = std::string(5, '\xEE') + bytes;
    std::vector<unsigned char> data(padded.begin(), padded.end());
    testenv::MemoryStream stream(data);
    // A loader that went back to the start of the stream would meet the five 0xEE bytes instead of
    // the JPEG signature.
    ASSERT_TRUE(stream.Seek(5, GStream::SeekStart));
    BV::Picture* loaded = nullptr;
    // A stream has no file name, so the caller says which format it holds.
    ASSERT_EQ(srv->LoadFromStream(stream, ImageFormatJPG, loaded), 0);
    std::unique_ptr<BV::Picture> picture(loaded);
    EXPECT_EQ(picture->GetKind(), BV::Picture::KindPlain);
    EXPECT_EQ(picture->GetLayerCount(), 1);
    BV::Picture* fromFile = nullptr;
    ASSERT_EQ(srv->Load(GFileName(path.c_str()), fromFile, 0, false, false, nullptr), 0);
    EXPECT_TRUE(PixelsOf(picture->GetLayer(0)) == PixelsOf(fromFile->GetLayer(0)));
    delete fromFile;

    // A layered stream format comes flattened.
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(8, 8, RandomPixels(8, 8, 4)),
                                        fmt_test::MakeLayer(2, 2, RandomPixels(2, 2, 5))};
    // Set visible, so the layer takes part in the flattening.
    layers[1].desc.visible = 1;
    const std::string hni = dir + "s.hni";
    ASSERT_EQ(fmt_test::EncodeFile(hni, ImageFormatHNI, layers), 0);
    const std::string hniBytes = testenv::ReadFile(hni);
    testenv::MemoryStream layered(std::vector<unsigned char>(hniBytes.begin(), hniBytes.end()));
    // The first picture already belongs to the unique_ptr above, so reusing the pointer loses
    // nothing.
    ASSERT_EQ(srv->LoadFromStream(layered, ImageFormatHNI, loaded), 0);
    // Two layers went into the file and one comes out, whereas Load keeps the layers of such a
    // file apart.
    EXPECT_EQ(loaded->GetLayerCount(), 1);
    delete loaded;

    testenv::MemoryStream png(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    // Preset to a value that is not null, so that the refusal is seen to clear it.
    loaded = reinterpret_cast<BV::Picture*>(1);
    EXPECT_EQ(srv->LoadFromStream(png, ImageFormatPNG, loaded), LoaderSrv::ResultFailed);
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(LoaderSrvLoad, ReadImageInfoReadsTheHeaderAndFitsThePreview)
{
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(1000, 500, RandomPixels(1000, 500, 6))};
    const std::string path = dir + "wide.png";
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatPNG, layers, nullptr, 96, 96), 0);
    Thumbnail record;
    // A leftover value that the header read must set to 0: a record can be used again without
    // carrying an old preview size along.
    record.previewWidth = 77;
    // No preview is asked for, so the box may be null and its size zero.
    ASSERT_TRUE(srv->ReadImageInfo(GFileName(path.c_str()), record, false, GPoint(0, 0), nullptr));
    EXPECT_EQ(record.width, 1000);
    EXPECT_EQ(record.height, 500);
    EXPECT_EQ(record.format, ImageFormatPNG);
    EXPECT_EQ(record.previewWidth, 0);
    EXPECT_EQ(record.previewHeight, 0);
    EXPECT_GT(record.bitsPerPixel, 0);

    std::vector<unsigned char> box(170 * 170 * 4, 0);
    // 1000 x 500 is scaled by 170 / 1000 to fit the box, which gives 170 x 85. The record keeps
    // the size of the file itself, not that of the preview.
    ASSERT_TRUE(srv->ReadImageInfo(GFileName(path.c_str()), record, true, GPoint(170, 170), box.data()));
    EXPECT_EQ(record.previewWidth, 170);
    EXPECT_EQ(record.previewHeight, 85);
    EXPECT_EQ(record.width, 1000);

    const std::string noise = dir + "noise.png";
    ASSERT_TRUE(testenv::WriteFile(noise, "garbage"));
    // The record still holds 1000 x 500 from the file before. A failed read must reset it, so that
    // no stale size is shown for the bad file.
    EXPECT_FALSE(srv->ReadImageInfo(GFileName(noise.c_str()), record, false, GPoint(0, 0), nullptr));
    EXPECT_EQ(record.width, 0);
}

} // namespace
