#include "ExifTags.h"
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GParamSet.h"
#include "GPreviewRequest.h"
#include "GProgressListener.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace
{
using fmt_test::Quote;

// A PNM picture as djpeg writes it, always as red, green, blue triples.
struct Pnm
{
    int width = 0;
    int height = 0;
    int channels = 0; // in the file: 1 (P5) or 3 (P6)
    std::string rgb;
};

Pnm ParsePnm(const std::string& bytes)
{
    Pnm p;
    if (bytes.size() < 3 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
        return p;
    p.channels = bytes[1] == '5' ? 1 : 3;
    size_t at = 2;
    int fields[3] = {};
    for (int& field : fields)
    {
        while (at < bytes.size() && isspace((unsigned char)bytes[at]))
            ++at;
        while (at < bytes.size() && isdigit((unsigned char)bytes[at]))
            field = field * 10 + (bytes[at++] - '0');
    }
    ++at; // the single white-space character after the maximum value
    p.width = fields[0];
    p.height = fields[1];
    const size_t count = size_t(p.width) * p.height;
    if (bytes.size() < at + count * p.channels)
        return Pnm();
    for (size_t i = 0; i < count; ++i)
    {
        if (p.channels == 1)
            p.rgb.append(3, bytes[at + i]);
        else
            p.rgb.append(bytes, at + i * 3, 3);
    }
    return p;
}

// djpeg's reading of a file with the given switches; empty on failure.
Pnm Djpeg(const std::string& path, const std::string& args = "")
{
    int status = 0;
    const std::string out =
        testenv::RunCommand("djpeg " + args + " -pnm " + Quote(path) + " 2>/dev/null", &status);
    return status == 0 ? ParsePnm(out) : Pnm();
}

bool Shell(const std::string& command)
{
    int status = 0;
    testenv::RunCommand(command + " >/dev/null 2>&1", &status);
    return status == 0;
}

// Writes a JPEG of raw samples straight through libjpeg, for files ImageMagick and cjpeg do not
// make: plain CMYK without the Adobe marker, two-component pictures, scan scripts of any length.
bool WriteRawJpeg(const std::string& path, int width, int height, int components, J_COLOR_SPACE space,
                  bool adobe, const std::vector<unsigned char>& samples,
                  const std::vector<jpeg_scan_info>& scans = {})
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, file);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, space);
    c.write_Adobe_marker = adobe;
    if (!scans.empty())
    {
        c.scan_info = scans.data();
        c.num_scans = int(scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < height; ++y)
    {
        JSAMPROW row = const_cast<unsigned char*>(samples.data()) + size_t(y) * width * components;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return fclose(file) == 0;
}

// A grey progressive scan script of the given length (2 to 127 scans): the DC scan, every AC
// coefficient in a scan of its own at half precision, then refinements of the first ones.
std::vector<jpeg_scan_info> GreyScript(int count)
{
    std::vector<jpeg_scan_info> scans;
    auto add = [&](int ss, int ah, int al)
    {
        jpeg_scan_info s{};
        s.comps_in_scan = 1;
        s.component_index[0] = 0;
        s.Ss = ss;
        s.Se = ss;
        s.Ah = ah;
        s.Al = al;
        scans.push_back(s);
    };
    add(0, 0, 0);
    for (int k = 1; k < 64; ++k)
        add(k, 0, 1);
    for (int k = 1; int(scans.size()) < count; ++k)
        add(k, 1, 0);
    return scans;
}

// The preview a request box should get from a picture the library delivered as out: the box fitted
// to out, each preview pixel the nearest source pixel in 16.16 steps, alpha 0.
std::vector<unsigned char> ExpectedPreview(const Pnm& out, uint32_t maxWidth, uint32_t maxHeight,
                                           uint32_t& pw, uint32_t& ph)
{
    GPreviewRequest fit;
    fit.maxWidth = maxWidth;
    fit.maxHeight = maxHeight;
    FitPreviewBox(uint32_t(out.width), uint32_t(out.height), fit);
    pw = fit.width;
    ph = fit.height;
    std::vector<unsigned char> preview(size_t(pw) * ph * 4);
    const uint64_t sx = (uint64_t(out.width) << 16) / pw, sy = (uint64_t(out.height) << 16) / ph;
    for (uint32_t y = 0; y < ph; ++y)
        for (uint32_t x = 0; x < pw; ++x)
        {
            const size_t from = (((uint64_t(y) * sy) >> 16) * out.width + ((uint64_t(x) * sx) >> 16)) * 3;
            unsigned char* p = &preview[(size_t(y) * pw + x) * 4];
            p[0] = (unsigned char)out.rgb[from + 2];
            p[1] = (unsigned char)out.rgb[from + 1];
            p[2] = (unsigned char)out.rgb[from];
            p[3] = 0;
        }
    return preview;
}

struct PreviewResult
{
    unsigned char result = 255;
    uint32_t width = 0, height = 0;
    std::vector<unsigned char> pixels; // width x height, packed
};

PreviewResult ReadPreview(const std::string& path, uint32_t maxWidth, uint32_t maxHeight,
                          bool readExif = false, std::unique_ptr<ExifTags>* keptTags = nullptr)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetReadExif(readExif ? 1 : 0);
    std::vector<unsigned char> buffer(size_t(maxWidth) * maxHeight * 4, 0xee);
    GPreviewRequest request;
    request.maxWidth = maxWidth;
    request.maxHeight = maxHeight;
    request.pixels = buffer.data();
    PreviewResult r;
    r.result = image->ReadHeader(path.c_str(), &request);
    r.width = request.width;
    r.height = request.height;
    for (uint32_t y = 0; y < r.height; ++y)
        r.pixels.insert(r.pixels.end(), buffer.begin() + size_t(y) * maxWidth * 4,
                        buffer.begin() + (size_t(y) * maxWidth + r.width) * 4);
    if (keptTags)
        *keptTags = image->TakeExifTags();
    return r;
}

// The markers of a JPEG file up to the first scan: code and data (without the length field).
std::vector<std::pair<int, std::string>> Markers(const std::string& bytes)
{
    std::vector<std::pair<int, std::string>> markers;
    size_t at = 2;
    while (at + 4 <= bytes.size() && (unsigned char)bytes[at] == 0xFF)
    {
        const int code = (unsigned char)bytes[at + 1];
        const size_t length = size_t((unsigned char)bytes[at + 2]) << 8 | (unsigned char)bytes[at + 3];
        markers.emplace_back(code, bytes.substr(at + 4, length - 2));
        if (code == 0xDA)
            break;
        at += 2 + length;
    }
    return markers;
}

class Progress : public GProgressListener
{
  public:
    void progressBegin(int total) override { begun = total; }
    bool progressStep(int index) override
    {
        inOrder = inOrder && index == steps;
        ++steps;
        return true;
    }
    void progressEnd() override { ++ended; }
    int begun = -1, steps = 0, ended = 0;
    bool inOrder = true;
};

// The pictures every case starts from, made once.
class JpegFiles : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        if (!testenv::HaveTool("convert-im6.q16") || !testenv::HaveTool("djpeg") ||
            !testenv::HaveTool("cjpeg"))
            return;
        dir = new std::string(testenv::MakeScratchDir("jpeg"));
        // Colour detail everywhere, sharp edges, and a size that is no whole number of blocks.
        ok = fmt_test::Convert(
                 "-seed 5 -size 123x77 plasma:fractal -fill '#2050a0' -draw 'circle 60,38 80,50' "
                 "-fill white -draw 'rectangle 5,5 30,12' " +
                 Quote(*dir + "pic.png")) &&
             fmt_test::Convert(Quote(*dir + "pic.png") + " -depth 8 " + Quote("ppm:" + *dir + "pic.ppm"));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        REQUIRE_TOOLS("convert-im6.q16", "djpeg", "cjpeg");
        ASSERT_TRUE(ok) << "the test pictures could not be made";
    }
    static std::string Path(const std::string& name) { return *dir + name; }

    static std::string* dir;
    static bool ok;
};
std::string* JpegFiles::dir = nullptr;
bool JpegFiles::ok = false;

struct DecodeCase
{
    const char* name;
    const char* command; // makes the file from pic.png / pic.ppm; %s stands for the target
    int pixelFormat;
};

// ImageMagick and cjpeg files of every coding the library reads.
const DecodeCase kDecodeCases[] = {
    {"baseline420", "convert-im6.q16 pic.png -quality 85 -sampling-factor 2x2 %s", 24},
    {"baseline422", "convert-im6.q16 pic.png -quality 90 -sampling-factor 2x1 %s", 24},
    {"baseline444", "convert-im6.q16 pic.png -quality 95 -sampling-factor 1x1 %s", 24},
    {"progressive420", "convert-im6.q16 pic.png -interlace JPEG -sampling-factor 2x2 %s", 24},
    {"progressive444", "cjpeg -progressive -sample 1x1 -outfile %s pic.ppm", 24},
    {"grey", "convert-im6.q16 pic.png -colorspace Gray %s", 208},
    {"greyProgressive", "cjpeg -grayscale -progressive -outfile %s pic.ppm", 208},
    {"restartOptimized", "cjpeg -restart 1 -optimize -quality 70 -outfile %s pic.ppm", 24},
    {"arithmetic", "cjpeg -arithmetic -outfile %s pic.ppm", 24},
    {"arithmeticProgressive", "cjpeg -arithmetic -progressive -outfile %s pic.ppm", 24},
    {"rgbNoTransform", "cjpeg -rgb -outfile %s pic.ppm", 24},
};

std::string Command(const std::string& dir, const char* pattern, const std::string& target)
{
    std::string command = pattern;
    command.replace(command.find("%s"), 2, Quote(target));
    return "cd " + Quote(dir) + " && " + command;
}

// Where the coded data of the first scan begins: behind the scan header. 0 without a scan.
size_t ScanDataStart(const std::string& jpeg)
{
    const size_t sos = jpeg.find("\xff\xda");
    if (sos == std::string::npos || sos + 4 > jpeg.size())
        return 0;
    return sos + 2 + (size_t((unsigned char)jpeg[sos + 2]) << 8 | (unsigned char)jpeg[sos + 3]);
}

// The accurate settings of the decoder are djpeg's defaults (integer DCT, fancy upsampling, block
// smoothing): the same library must give the same pixels.
TEST_F(JpegFiles, DecodesAsDjpegDoes)
{
    for (const DecodeCase& c : kDecodeCases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".jpg");
        ASSERT_TRUE(Shell(Command(*dir, c.command, path)));
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_EQ(d.format, ImageFormatJPG);
        EXPECT_EQ(d.pixelFormat, c.pixelFormat);
        ASSERT_EQ(d.layers.size(), 1u);
        EXPECT_EQ(d.layers[0].desc.width, 123u);
        EXPECT_EQ(d.layers[0].desc.height, 77u);
        const Pnm oracle = Djpeg(path, "-dct int");
        ASSERT_EQ(oracle.width, 123);
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], oracle.rgb, 3));
        bool opaque = true;
        for (size_t i = 3; i < d.layers[0].pixels.size(); i += 4)
            opaque = opaque && d.layers[0].pixels[i] == 255;
        EXPECT_TRUE(opaque);
    }
}

// Four components are CMYK as the file's own marker says: inverted with the Adobe marker, plain
// without. ImageMagick hands out the library's samples inverted, whatever the marker, so it gives
// the raw samples to check the conversion against.
TEST_F(JpegFiles, CmykFollowsTheAdobeMarker)
{
    const int w = 45, h = 31;
    std::vector<unsigned char> samples;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            samples.push_back((unsigned char)(x * 5));
            samples.push_back((unsigned char)(y * 8));
            samples.push_back((unsigned char)((x + y) * 3));
            samples.push_back((unsigned char)(230 - y * 4));
        }
    ASSERT_TRUE(WriteRawJpeg(Path("adobe.jpg"), w, h, 4, JCS_CMYK, true, samples));
    ASSERT_TRUE(WriteRawJpeg(Path("plain.jpg"), w, h, 4, JCS_CMYK, false, samples));
    ASSERT_TRUE(fmt_test::Convert(Quote(Path("pic.png")) + " -colorspace CMYK " + Quote(Path("ycck.jpg"))));

    struct Case
    {
        const char* name;
        bool inverted;
    };
    for (const Case& c : {Case{"adobe.jpg", true}, Case{"plain.jpg", false}, Case{"ycck.jpg", true}})
    {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_EQ(d.pixelFormat, 400);
        int status = 0;
        const std::string cmyk =
            testenv::RunCommand("convert-im6.q16 " + Quote(path) + " -depth 8 cmyk:-", &status);
        const fmt_test::Layer& layer = d.layers[0];
        const size_t count = size_t(layer.desc.width) * layer.desc.height;
        ASSERT_EQ(cmyk.size(), count * 4);
        std::string expected;
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char* s = reinterpret_cast<const unsigned char*>(cmyk.data()) + i * 4;
            const unsigned k = 255u - s[3];
            for (int ch = 0; ch < 3; ++ch)
            {
                const unsigned raw = 255u - s[ch];
                expected += char(c.inverted ? raw * k / 255 : (255 - raw) * (255 - k) / 255);
            }
        }
        EXPECT_TRUE(fmt_test::PixelsMatch(layer, expected, 3));
        // djpeg always takes four components as inverted and rounds.
        if (c.inverted)
        {
            const Pnm oracle = Djpeg(path);
            EXPECT_TRUE(fmt_test::PixelsMatch(layer, oracle.rgb, 3, 1));
        }
    }
}

// The loader writes alpha itself (GImage then spares the pass), CMYK rows as well.
TEST_F(JpegFiles, CmykDecodesOpaque)
{
    const int w = 19, h = 9;
    std::vector<unsigned char> samples;
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c)
            samples.push_back((unsigned char)(i * 7 + c * 50));
    for (bool adobe : {true, false})
    {
        SCOPED_TRACE(adobe);
        const std::string path = Path(adobe ? "opaque-adobe.jpg" : "opaque-plain.jpg");
        ASSERT_TRUE(WriteRawJpeg(path, w, h, 4, JCS_CMYK, adobe, samples));
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        const std::vector<unsigned char>& px = d.layers[0].pixels;
        ASSERT_EQ(px.size(), size_t(w) * h * 4);
        for (size_t i = 3; i < px.size(); i += 4)
            ASSERT_EQ(px[i], 255) << "pixel " << i / 4;
    }
}

TEST_F(JpegFiles, ResolutionFromTheJfifDensity)
{
    struct Case
    {
        const char* args;
        uint32_t dpi;
    };
    const Case cases[] = {
        {"-units PixelsPerCentimeter -density 100", 254},
        {"-units PixelsPerCentimeter -density 37x59", 94}, // 37 * 2.54 = 93.98, 59 * 2.54 = 149.86
        {"-units PixelsPerInch -density 300", 300},
        {"-units Undefined -density 2x3", 0},
    };
    int i = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args);
        const std::string path = Path("res" + std::to_string(i++) + ".jpg");
        ASSERT_TRUE(fmt_test::Convert(Quote(Path("pic.png")) + " " + c.args + " " + Quote(path)));
        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.hResolution, c.dpi);
        if (std::string(c.args).find("37x59") != std::string::npos)
            EXPECT_EQ(d.vResolution, 150u);
        else
            EXPECT_EQ(d.vResolution, c.dpi);
    }
}

// Previews use the library's fast settings and its power-of-two reduction; djpeg with the same
// switches delivers the rows the preview samples.
TEST_F(JpegFiles, PreviewsSampleTheFastReducedPicture)
{
    ASSERT_TRUE(fmt_test::Convert("-seed 9 -size 400x300 plasma:fractal " + Quote(Path("big.png"))));
    ASSERT_TRUE(
        fmt_test::Convert(Quote(Path("big.png")) + " -sampling-factor 2x2 " + Quote(Path("big.jpg"))));
    ASSERT_TRUE(Shell(
        Command(*dir, "convert-im6.q16 pic.png -sampling-factor 2x2 -interlace JPEG %s", Path("pv.jpg"))));
    ASSERT_TRUE(Shell(Command(*dir, "cjpeg -grayscale -outfile %s pic.ppm", Path("pvgrey.jpg"))));
    ASSERT_TRUE(fmt_test::Convert(Quote(Path("pic.png")) + " -colorspace CMYK " + Quote(Path("pvcmyk.jpg"))));
    struct Case
    {
        const char* file;
        uint32_t maxWidth, maxHeight;
        const char* scale; // the reduction the box calls for
        int tolerance;     // djpeg rounds its CMYK conversion, the loader truncates
    };
    const Case cases[] = {
        {"big.jpg", 40, 30, "1/8", 0},   // 300 / 30 = 10: reduced by 8
        {"big.jpg", 100, 100, "1/2", 0}, // 100 / 300 covers the box at half size
        {"big.jpg", 130, 90, "1/2", 0},   {"big.jpg", 400, 300, "1/1", 0}, // fits: the picture itself
        {"pv.jpg", 40, 40, "1/1", 0},     {"pv.jpg", 16, 16, "1/4", 0},     {"pv.jpg", 200, 200, "1/1", 0},
        {"pvgrey.jpg", 30, 30, "1/2", 0}, {"pvcmyk.jpg", 50, 50, "1/1", 1}, {"pvcmyk.jpg", 30, 30, "1/2", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.maxWidth) + "x" +
                     std::to_string(c.maxHeight));
        const PreviewResult r = ReadPreview(Path(c.file), c.maxWidth, c.maxHeight);
        ASSERT_EQ(r.result, 0);
        const Pnm out = Djpeg(Path(c.file), std::string("-dct fast -nosmooth -scale ") + c.scale);
        ASSERT_GT(out.width, 0);
        uint32_t pw = 0, ph = 0;
        const std::vector<unsigned char> expected = ExpectedPreview(out, c.maxWidth, c.maxHeight, pw, ph);
        ASSERT_EQ(r.width, pw);
        ASSERT_EQ(r.height, ph);
        ASSERT_EQ(r.pixels.size(), expected.size());
        int worst = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::abs(int(r.pixels[i]) - int(expected[i])));
        EXPECT_LE(worst, c.tolerance);
    }
}

// A picture of 1600 x 1200 with an EXIF thumbnail of 160 x 120 that shows something else, so
// that the preview tells where it came from.
class JpegExif : public JpegFiles
{
  protected:
    void SetUp() override
    {
        JpegFiles::SetUp();
        if (IsSkipped())
            return;
        REQUIRE_TOOLS("exiftool");
        if (!testenv::ReadFile(Path("exif.jpg")).empty())
            return;
        ASSERT_TRUE(fmt_test::Convert("-size 1600x1200 gradient:'#ff0000-#0000ff' -quality 80 " +
                                      Quote(Path("main.jpg"))));
        ASSERT_TRUE(fmt_test::Convert("-seed 2 -size 160x120 plasma:green-yellow -quality 90 " +
                                      Quote(Path("thumb.jpg"))));
        ASSERT_TRUE(Shell("cp " + Quote(Path("main.jpg")) + " " + Quote(Path("exif.jpg"))));
        ASSERT_TRUE(
            Shell("exiftool -overwrite_original -Make=Brovista -ExifImageWidth=1600 -ExifImageHeight=1200 "
                  "'-ThumbnailImage<=" +
                  Path("thumb.jpg") + "' " + Quote(Path("exif.jpg"))));
    }
};

TEST_F(JpegExif, PreviewFromTheThumbnailOnlyWhenItIsLargerThanTheBox)
{
    // 100 x 75: the thumbnail is larger and serves.
    {
        std::unique_ptr<ExifTags> tags;
        const PreviewResult r = ReadPreview(Path("exif.jpg"), 100, 75, false, &tags);
        EXPECT_EQ(tags, nullptr) << "tags are kept only when the GImage asks for them";
        ASSERT_EQ(r.result, 0);
        uint32_t pw, ph;
        const std::vector<unsigned char> expected =
            ExpectedPreview(Djpeg(Path("thumb.jpg"), "-dct fast -nosmooth"), 100, 75, pw, ph);
        ASSERT_EQ(r.width, 100u);
        ASSERT_EQ(r.height, 75u);
        EXPECT_TRUE(r.pixels == expected);
    }
    // 160 x 120: the thumbnail only fits the box and is refused; the main picture reduced by 8.
    {
        const PreviewResult r = ReadPreview(Path("exif.jpg"), 160, 120);
        ASSERT_EQ(r.result, 0);
        uint32_t pw, ph;
        const std::vector<unsigned char> expected =
            ExpectedPreview(Djpeg(Path("main.jpg"), "-dct fast -nosmooth -scale 1/8"), 160, 120, pw, ph);
        ASSERT_EQ(r.width, 160u);
        EXPECT_TRUE(r.pixels == expected);
    }
    // With the read-EXIF flag the GImage keeps the tags, and they name the thumbnail.
    {
        std::unique_ptr<ExifTags> tags;
        const PreviewResult r = ReadPreview(Path("exif.jpg"), 100, 75, true, &tags);
        ASSERT_EQ(r.result, 0);
        ASSERT_NE(tags, nullptr);
        EXPECT_NE(tags->GetThumbnailOffset(), 0);
        const std::string bytes = testenv::ReadFile(Path("exif.jpg"));
        EXPECT_EQ(bytes.substr(size_t(tags->GetThumbnailOffset()), 2), "\xff\xd8");
    }
}

// Loads a file with its EXIF tags and writes the picture again as JPEG; the tags stay with the test.
struct ExifRoundTrip
{
    unsigned char result = 255;
    std::unique_ptr<ExifTags> tags;
    std::string bytes;
};

ExifRoundTrip SaveWithExif(const std::string& source, const std::string& target, bool holdExif, uint32_t dpi)
{
    ExifRoundTrip out;
    GImageLoaderPool pool;
    std::unique_ptr<GImage> in(pool.NewImage());
    in->SetReadExif(1);
    if (in->ReadHeader(source.c_str(), nullptr) != 0)
        return out;
    out.tags = in->TakeExifTags();
    std::vector<unsigned char> pixels(size_t(in->GetLayerDescs()[0].width) * in->GetLayerDescs()[0].height *
                                      4);
    in->GetLayerDescs()[0].bitsPerPixel = 32;
    in->GetLayerDescs()[0].pixels = pixels.data();
    if (in->Decode(source.c_str()) != 0)
        return out;
    std::unique_ptr<GImage> save(pool.NewImage());
    save->SetFormat(ImageFormatJPG);
    save->GetLoader()->GetEncodeOptions().SetBool("HoldExif", holdExif);
    save->SetExifTags(out.tags.get());
    save->SetResolution(dpi, dpi);
    save->AddLayerDesc(in->GetLayerDescs()[0]);
    out.result = save->Encode(target.c_str());
    out.bytes = testenv::ReadFile(target);
    return out;
}

TEST_F(JpegExif, SavingKeepsTheExifBlockUpdated)
{
    const ExifRoundTrip kept = SaveWithExif(Path("exif.jpg"), Path("kept.jpg"), true, 96);
    ASSERT_EQ(kept.result, 0);
    ASSERT_NE(kept.tags, nullptr);
    const auto markers = Markers(kept.bytes);
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers[0].first, 0xE1) << "the EXIF block follows the start of image";
    EXPECT_EQ(markers[0].second.substr(0, 6), std::string("Exif\0\0", 6));
    for (const auto& m : markers)
        EXPECT_NE(m.first, 0xE0) << "no JFIF marker beside EXIF";
    EXPECT_EQ(markers[0].second.size() + 2, kept.tags->GetRawLength());
    int status = 0;
    const std::string info = testenv::RunCommand(
        "exiftool -s3 -Make -ExifImageWidth -ExifImageHeight " + Quote(Path("kept.jpg")), &status);
    EXPECT_EQ(info, "Brovista\n1600\n1200\n");
    // The thumbnail is new, made of the saved pixels.
    testenv::RunCommand("exiftool -b -ThumbnailImage " + Quote(Path("kept.jpg")) + " > " +
                        Quote(Path("kthumb.jpg")));
    const Pnm thumb = Djpeg(Path("kthumb.jpg"));
    EXPECT_EQ(thumb.width, 160);
    EXPECT_EQ(thumb.height, 120);
    EXPECT_NE(testenv::ReadFile(Path("kthumb.jpg")), testenv::ReadFile(Path("thumb.jpg")));
    const auto width = kept.tags->GetMainMap().find(40962);
    ASSERT_NE(width, kept.tags->GetMainMap().end());
    EXPECT_STREQ(width->second->GetValue().GetData(), "1600");

    const ExifRoundTrip dropped = SaveWithExif(Path("exif.jpg"), Path("dropped.jpg"), false, 96);
    ASSERT_EQ(dropped.result, 0);
    const auto jfif = Markers(dropped.bytes);
    ASSERT_FALSE(jfif.empty());
    EXPECT_EQ(jfif[0].first, 0xE0);
    ASSERT_GE(jfif[0].second.size(), 12u);
    EXPECT_EQ(jfif[0].second.substr(0, 5), std::string("JFIF\0", 5));
    EXPECT_EQ(jfif[0].second[7], 1) << "dots per inch";
    EXPECT_EQ(jfif[0].second.substr(8, 4), std::string("\0\x60\0\x60", 4));
    for (const auto& m : jfif)
        EXPECT_NE(m.first, 0xE1);
}

struct EncodeCase
{
    int quality;
    bool progressive;
    int meanTolerance; // mean absolute difference to the source, per channel, times 10
};

const EncodeCase kEncodeCases[] = {
    {95, false, 35}, {75, false, 65}, {10, false, 130}, {100, true, 10}, {80, true, 60},
};

// Saved files: the same bytes cjpeg writes with the same settings, no chroma subsampling at any
// quality, readable by ImageMagick close to the source, and decoded back exactly as djpeg does.
TEST_F(JpegFiles, EncodedFilesMatchCjpegAndDecodeElsewhere)
{
    const std::string source = fmt_test::Oracle(Path("pic.png"), 4);
    ASSERT_EQ(source.size(), 123u * 77 * 4);
    std::vector<unsigned char> bgra(source.size());
    for (size_t i = 0; i < source.size(); i += 4)
    {
        bgra[i] = (unsigned char)source[i + 2];
        bgra[i + 1] = (unsigned char)source[i + 1];
        bgra[i + 2] = (unsigned char)source[i];
        bgra[i + 3] = (unsigned char)(i * 7); // alpha is not written
    }
    for (const EncodeCase& c : kEncodeCases)
    {
        SCOPED_TRACE("quality " + std::to_string(c.quality) + (c.progressive ? " progressive" : ""));
        const std::string path =
            Path("enc" + std::to_string(c.quality) + (c.progressive ? "p" : "") + ".jpg");
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(123, 77, bgra)};
        GParamSet options;
        options.SetInt("Quality", c.quality);
        options.SetBool("Progressive", c.progressive);
        options.SetBool("HoldExif", true);
        ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatJPG, layers, &options), 0);
        const std::string bytes = testenv::ReadFile(path);

        int status = 0;
        const std::string cjpeg = testenv::RunCommand(
            "cjpeg -quality " + std::to_string(c.quality) + " -baseline -dct int -sample 1x1" +
                (c.progressive ? " -progressive" : "") + " " + Quote(Path("pic.ppm")),
            &status);
        EXPECT_TRUE(bytes == cjpeg) << "differs from cjpeg's file";

        bool sof = false;
        for (const auto& m : Markers(bytes))
        {
            if (m.first != 0xC0 && m.first != 0xC2)
                continue;
            sof = true;
            EXPECT_EQ(m.first, c.progressive ? 0xC2 : 0xC0);
            ASSERT_EQ(m.second.size(), 6u + 3 * 3);
            for (int comp = 0; comp < 3; ++comp)
                EXPECT_EQ(int(m.second[6 + comp * 3 + 1]), 0x11) << "component " << comp << " sampled 1 x 1";
        }
        EXPECT_TRUE(sof);

        const std::string im = fmt_test::Oracle(path, 3);
        ASSERT_EQ(im.size(), 123u * 77 * 3);
        long total = 0;
        for (size_t i = 0, j = 0; i < im.size(); i += 3, j += 4)
            for (int ch = 0; ch < 3; ++ch)
                total += std::abs(int((unsigned char)im[i + ch]) - int((unsigned char)source[j + ch]));
        EXPECT_LE(total * 10 / long(im.size()), c.meanTolerance);

        const fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_TRUE(d.Ok());
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], Djpeg(path).rgb, 3));
    }
}

TEST_F(JpegFiles, SavedJfifCarriesTheResolution)
{
    std::vector<fmt_test::Layer> layers{
        fmt_test::MakeLayer(9, 5, std::vector<unsigned char>(9 * 5 * 4, 100))};
    ASSERT_EQ(fmt_test::EncodeFile(Path("dpi.jpg"), ImageFormatJPG, layers, nullptr, 300, 150), 0);
    const auto markers = Markers(testenv::ReadFile(Path("dpi.jpg")));
    ASSERT_FALSE(markers.empty());
    ASSERT_EQ(markers[0].first, 0xE0);
    EXPECT_EQ(markers[0].second.substr(7, 5), std::string("\x01\x01\x2c\x00\x96", 5));
    const fmt_test::Decoded d = fmt_test::DecodeFile(Path("dpi.jpg"));
    EXPECT_EQ(d.hResolution, 300u);
    EXPECT_EQ(d.vResolution, 150u);
}

TEST_F(JpegFiles, ProgressIsReportedPerRow)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    Progress progress;
    image->SetProgressListener(&progress);
    const std::string path = Path("baseline420.jpg");
    ASSERT_TRUE(Shell(Command(*dir, kDecodeCases[0].command, path)));
    ASSERT_EQ(image->ReadHeader(path.c_str(), nullptr), 0);
    std::vector<unsigned char> pixels(123 * 77 * 4);
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    image->GetLayerDescs()[0].pixels = pixels.data();
    ASSERT_EQ(image->Decode(path.c_str()), 0);
    EXPECT_EQ(progress.begun, 77);
    EXPECT_EQ(progress.steps, 77);
    EXPECT_TRUE(progress.inOrder);
    EXPECT_EQ(progress.ended, 1);
}

// Damaged and unusual data end in a result code.
TEST_F(JpegFiles, BadDataGivesResultCodes)
{
    ASSERT_TRUE(Shell(Command(*dir, kDecodeCases[0].command, Path("cut.jpg"))));
    ASSERT_TRUE(Shell(Command(*dir, kDecodeCases[3].command, Path("cutp.jpg"))));
    const std::string baseline = testenv::ReadFile(Path("cut.jpg"));
    const std::string progressive = testenv::ReadFile(Path("cutp.jpg"));
    ASSERT_GT(baseline.size(), 1000u);
    ASSERT_TRUE(baseline.substr(baseline.size() - 2) == "\xff\xd9");

    // Two components: a variant the program does not show.
    std::vector<unsigned char> two(16 * 8 * 2, 77);
    ASSERT_TRUE(WriteRawJpeg(Path("two.jpg"), 16, 8, 2, JCS_UNKNOWN, false, two));

    struct Case
    {
        const char* what;
        std::string bytes;
        unsigned char header;
        unsigned char decode; // when the header was read
    };
    const Case cases[] = {
        {"empty", "", 11, 0},
        {"not a JPEG", testenv::ReadFile(Path("pic.png")), 11, 0},
        {"cut before the first scan", baseline.substr(0, baseline.find("\xff\xda")), 11, 0},
        {"cut right after the scan header", baseline.substr(0, ScanDataStart(baseline)), 1, 0},
        {"a scan of nothing but the end marker", baseline.substr(0, ScanDataStart(baseline)) + "\xff\xd9", 1,
         0},
        // Cut short in its data: decoded as far as the file goes.
        {"cut after the header", baseline.substr(0, ScanDataStart(baseline) + 1), 0, 0},
        {"cut in the middle", baseline.substr(0, baseline.size() / 2), 0, 0},
        {"progressive cut", progressive.substr(0, progressive.size() * 2 / 3), 0, 0},
        {"only the end marker missing", baseline.substr(0, baseline.size() - 2), 0, 0},
        {"two components", testenv::ReadFile(Path("two.jpg")), 15, 0},
    };
    const fmt_test::Decoded whole = fmt_test::DecodeBytes(baseline, ImageFormatJPG);
    ASSERT_TRUE(whole.Ok());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fmt_test::Decoded d = fmt_test::DecodeBytes(c.bytes, ImageFormatJPG);
        EXPECT_EQ(int(d.headerResult), int(c.header));
        if (c.header == 0)
        {
            EXPECT_EQ(int(d.decodeResult), int(c.decode));
        }
        else
            EXPECT_TRUE(d.layers.empty());
        if (c.header == 0 && c.decode == 0 && c.bytes.size() + 2 >= baseline.size())
        {
            EXPECT_TRUE(d.layers[0].pixels == whole.layers[0].pixels);
        }
    }
}

// Rows from the top that two decodes of one size have in common.
uint32_t CommonTopRows(const fmt_test::Layer& a, const fmt_test::Layer& b)
{
    const size_t stride = size_t(a.desc.width) * 4;
    uint32_t rows = 0;
    while (rows < a.desc.height &&
           std::memcmp(a.pixels.data() + rows * stride, b.pixels.data() + rows * stride, stride) == 0)
        ++rows;
    return rows;
}

// A file cut short in its data decodes to the end with 0: the rows the file holds as in the
// whole file, the rows it does not hold grey as libjpeg gives blocks without data, every pixel as
// ImageMagick reads the same cut file. The cuts are made as a user's would be, with head -c.
TEST_F(JpegFiles, CutFilesDecodeAsFarAsTheyGo)
{
    for (const DecodeCase* made : {&kDecodeCases[0], &kDecodeCases[3]})
    {
        SCOPED_TRACE(made->name);
        const bool progressive = std::string(made->name).find("progressive") == 0;
        const std::string whole = Path(std::string(made->name) + "-whole.jpg");
        ASSERT_TRUE(Shell(Command(*dir, made->command, whole)));
        const std::string bytes = testenv::ReadFile(whole);
        const size_t start = ScanDataStart(bytes);
        ASSERT_GT(start, 0u);
        const fmt_test::Decoded full = fmt_test::DecodeFile(whole);
        ASSERT_TRUE(full.Ok());
        uint32_t completeBefore = 0;
        for (int percent : {10, 50, 90})
        {
            SCOPED_TRACE(std::to_string(percent) + " % of the data");
            const size_t length = start + (bytes.size() - start) * size_t(percent) / 100;
            const std::string cut = Path(std::string(made->name) + "-" + std::to_string(percent) + ".jpg");
            ASSERT_TRUE(fmt_test::RunTool("head -c " + std::to_string(length) + " " + Quote(whole) + " > " +
                                          Quote(cut)));
            ASSERT_EQ(testenv::ReadFile(cut).size(), length);

            const fmt_test::Decoded d = fmt_test::DecodeFile(cut);
            ASSERT_EQ(int(d.headerResult), 0);
            ASSERT_EQ(int(d.decodeResult), 0);
            ASSERT_EQ(d.layers.size(), 1u);
            const std::string oracle = fmt_test::Oracle(cut, 3);
            ASSERT_FALSE(oracle.empty()) << "ImageMagick read nothing";
            EXPECT_TRUE(fmt_test::PixelsMatch(d.layers[0], oracle, 3));
            EXPECT_EQ(ReadPreview(cut, 40, 30).result, 0);
            if (progressive)
                continue;
            // The rows the file holds are those of the whole picture, more of them the longer the
            // file; the bottom ones it lacks are grey.
            const uint32_t complete = CommonTopRows(d.layers[0], full.layers[0]);
            EXPECT_LT(complete, 77u);
            if (percent > 10)
            {
                EXPECT_GT(complete, completeBefore);
            }
            completeBefore = complete;
            const unsigned char* bottomRight = d.layers[0].pixels.data() + (size_t(77) * 123 - 1) * 4;
            EXPECT_EQ(bottomRight[0], 128);
            EXPECT_EQ(bottomRight[1], 128);
            EXPECT_EQ(bottomRight[2], 128);
        }
    }
}

// A size beyond what the program takes is refused before anyone allocates; a size the file's
// data does not fill is a file cut short, decoded as far as it goes.
TEST_F(JpegFiles, SizesAreCheckedBeforeAllocating)
{
    ASSERT_TRUE(Shell(Command(*dir, "cjpeg -grayscale -outfile %s pic.ppm", Path("small.jpg"))));
    const std::string bytes = testenv::ReadFile(Path("small.jpg"));
    size_t sof = bytes.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    auto withSize = [&](int width, int height)
    {
        std::string b = bytes;
        b[sof + 5] = char(height >> 8);
        b[sof + 6] = char(height & 0xff);
        b[sof + 7] = char(width >> 8);
        b[sof + 8] = char(width & 0xff);
        return b;
    };
    struct Case
    {
        int width, height;
        unsigned char result;
    };
    const Case cases[] = {
        {60000, 60000, 10}, // beyond what the program takes
        {1000, 1000, 0},    // far more blocks than the file holds: the rest is blank
        {240, 160, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const fmt_test::Decoded d = fmt_test::DecodeBytes(withSize(c.width, c.height), ImageFormatJPG);
        EXPECT_EQ(int(d.headerResult), int(c.result));
        EXPECT_FALSE(d.insaneSize);
    }
}

// A progressive file may hold only so many scans: a file of thousands would keep the decoder
// busy for minutes. 100 scans (the most jpegtran writes) decode as djpeg reads them; 101 are
// refused, in the full decode and in the preview.
TEST_F(JpegFiles, ProgressiveScansAreLimited)
{
    std::vector<unsigned char> grey(64 * 40);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = (unsigned char)(i * 7 + i / 64 * 13);
    ASSERT_TRUE(WriteRawJpeg(Path("scans100.jpg"), 64, 40, 1, JCS_GRAYSCALE, false, grey, GreyScript(100)));
    ASSERT_TRUE(WriteRawJpeg(Path("scans101.jpg"), 64, 40, 1, JCS_GRAYSCALE, false, grey, GreyScript(101)));

    const fmt_test::Decoded enough = fmt_test::DecodeFile(Path("scans100.jpg"));
    ASSERT_TRUE(enough.Ok());
    EXPECT_TRUE(fmt_test::PixelsMatch(enough.layers[0], Djpeg(Path("scans100.jpg")).rgb, 3));
    EXPECT_EQ(ReadPreview(Path("scans100.jpg"), 20, 20).result, 0);

    const Pnm djpeg = Djpeg(Path("scans101.jpg"));
    EXPECT_EQ(djpeg.width, 64) << "the file itself is sound";
    const fmt_test::Decoded tooMany = fmt_test::DecodeFile(Path("scans101.jpg"));
    EXPECT_EQ(int(tooMany.headerResult), 0);
    EXPECT_EQ(int(tooMany.decodeResult), 11);
    EXPECT_EQ(ReadPreview(Path("scans101.jpg"), 20, 20).result, 11);
}

TEST(JpegLoader, LayerChecksOfDecodeAndEncode)
{
    GImageLoaderPool pool;
    GImageLoaderJPG loader;
    std::vector<unsigned char> pixels(8 * 8 * 4, 50);
    std::string storage(4096, '\0');
    auto run = [&](int descs, int16_t bits, bool buffer, bool encode)
    {
        GImage image(pool);
        for (int i = 0; i < descs; ++i)
        {
            GLayerDesc desc;
            desc.width = desc.height = 8;
            desc.bitsPerPixel = bits;
            desc.pixels = buffer ? pixels.data() : nullptr;
            image.AddLayerDesc(desc);
        }
        GMemStream stream(storage.data(), int(storage.size()), GStream::AccessReadWrite);
        return int(encode ? loader.Encode(stream, image) : loader.Decode(stream, image));
    };
    for (bool encode : {false, true})
    {
        SCOPED_TRACE(encode ? "encode" : "decode");
        EXPECT_EQ(run(0, 32, true, encode), 6);
        EXPECT_EQ(run(2, 32, true, encode), 6);
        EXPECT_EQ(run(1, 24, true, encode), 7);
        EXPECT_EQ(run(1, 32, false, encode), 16);
    }
    // Encoding into a memory block works; decoding it back into a buffer of another size is refused.
    EXPECT_EQ(run(1, 32, true, true), 0);
    GImage other(pool);
    GLayerDesc desc;
    desc.width = 9;
    desc.height = 8;
    desc.bitsPerPixel = 32;
    std::vector<unsigned char> wider(9 * 8 * 4);
    desc.pixels = wider.data();
    other.AddLayerDesc(desc);
    GMemStream stream(storage.data(), int(storage.size()), GStream::AccessRead);
    EXPECT_EQ(loader.Decode(stream, other), 10);
}

// A stream that takes fewer bytes than it is given makes the save fail, never a short file that
// is reported as written.
TEST(JpegLoader, WriteFailureIsReported)
{
    GImageLoaderPool pool;
    GImageLoaderJPG loader;
    std::vector<unsigned char> pixels(300 * 200 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (unsigned char)(i * 31 + i / 977);
    for (int room : {100, 5000, 20000})
    {
        SCOPED_TRACE(room);
        GImage image(pool);
        GLayerDesc desc;
        desc.width = 300;
        desc.height = 200;
        desc.bitsPerPixel = 32;
        desc.pixels = pixels.data();
        image.AddLayerDesc(desc);
        std::string storage(size_t(room), '\0');
        GMemStream stream(storage.data(), room, GStream::AccessReadWrite);
        EXPECT_EQ(loader.Encode(stream, image), 11);
        EXPECT_FALSE(loader.GetLastError().IsEmpty());
    }
}

TEST(JpegLoader, AnswersAndOptions)
{
    GImageLoaderJPG loader;
    EXPECT_EQ(loader.GetFormat(), ImageFormatJPG);
    EXPECT_STREQ(loader.GetDescription().GetData(), "JPEG Image");
    EXPECT_STREQ(loader.GetExtensions().GetData(), "jpg;jpe;jpeg;jfif");
    EXPECT_FALSE(loader.SupportsAlpha());
    EXPECT_FALSE(loader.CanStoreLayers());
    EXPECT_TRUE(loader.IsStreamLoader());
    EXPECT_FALSE(loader.HasDecodeOptions());
    EXPECT_TRUE(loader.CanSave());
    EXPECT_TRUE(loader.HasEncodeOptions());
    int quality = 0;
    bool progressive = true, holdExif = false;
    EXPECT_TRUE(loader.GetEncodeOptions().GetInt("Quality", quality));
    EXPECT_TRUE(loader.GetEncodeOptions().GetBool("Progressive", progressive));
    EXPECT_TRUE(loader.GetEncodeOptions().GetBool("HoldExif", holdExif));
    EXPECT_EQ(quality, 95);
    EXPECT_FALSE(progressive);
    EXPECT_TRUE(holdExif);
    EXPECT_EQ(loader.GetEncodeOptions().GetParams().size(), 3u);
    EXPECT_EQ(loader.GetDecodeOptions().GetParams().size(), 0u);
}
} // namespace
