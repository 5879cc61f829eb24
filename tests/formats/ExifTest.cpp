/*
 * Checks how the EXIF block of a JPEG is found, turned into display texts, kept raw and rewritten
 * with a new picture size and thumbnail. The blocks come from exiftool or are put together with
 * BlockBuilder, in both byte orders. ReadBytes takes a file's bytes through a stream into an
 * ExifTags, and the tests then look texts up by tag number in its main and thumbnail maps. The
 * update tests change a malloc'ed block, wrap it into a file again and read it back the same way.
 * Several tests overwrite bytes at computed positions, which hold only for the order in which
 * BlockBuilder lays out its directories.
 */
#include "ExifTags.h"
#include "ExifTestSupport.h"
#include "FormatTestSupport.h"
#include "GFileStream.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GParamSet.h"
#include "OracleTools.h"
#include "TestEnv.h"
#include "UpdateExifBlock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using exif_test::BlockBuilder;
using exif_test::Entry;

namespace
{
// Named beside exiftool in REQUIRE_TOOLS by the tests that call MakeTaggedJpeg, which needs both
// programs.
const char* const kConvert = "convert-im6.q16";

// The outcome of one read. It owns the tags through a pointer, so that it can be returned by value
// and a test can move the tags out of it.
struct ReadResult
{
    bool ok = false;
    // -1 is no stream position, so a value that was not set cannot pass for the expected 0.
    int positionAfter = -1;
    std::unique_ptr<ExifTags> tags = std::make_unique<ExifTags>();
};

// The bytes and the stream over them end with this call while the tags live on, so the later
// checks also need tags that keep their own copy of what they read.
ReadResult ReadBytes(std::string bytes)
{
    ReadResult r;
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    // The read starts from the middle on purpose: it has to find the start of the file by itself,
    // and a position of 0 afterwards shows a real rewind and not a stream that was left alone.
    stream.Seek(5, GStream::SeekStart);
    r.ok = r.tags->Read(stream);
    r.positionAfter = stream.Tell();
    return r;
}

// The tag belongs to the map, so the pointer holds only as long as the ExifTags it came from. Null
// means the tag is absent.
const ExifTag* Find(const ExifTagMap& map, unsigned short tag)
{
    auto it = map.find(tag);
    return it == map.end() ? nullptr : it->second;
}

// An absent tag gets a text of its own, because an empty value is a valid result: tag 305 with
// several closing zeros is present and shows "".
std::string Value(const ExifTagMap& map, unsigned short tag)
{
    const ExifTag* t = Find(map, tag);
    return t ? std::string(t->GetValue().GetData()) : std::string("<absent>");
}

std::string Name(const ExifTagMap& map, unsigned short tag)
{
    const ExifTag* t = Find(map, tag);
    return t ? std::string(t->GetName().GetData()) : std::string("<absent>");
}

// A small JPEG of the given size made by ImageMagick, then tagged by exiftool with the arguments.
std::string MakeTaggedJpeg(const std::string& dir, const std::string& name, const std::string& size,
                           const std::string& exiftoolArgs, const std::string& image = "gradient:red-blue")
{
    // An empty result stands for a failure of either program; callers assert that the bytes are
    // not empty before they read them.
    const std::string path = dir + name;
    if (!fmt_test::Convert("-size " + size + " " + image + " " + fmt_test::Quote(path)))
        return "";
    int status = 0;
    // The command runs inside the directory so that arguments can name files there without a path,
    // as '-ThumbnailImage<=thumb.jpg' does. -m lets minor warnings pass, and -overwrite_original
    // keeps exiftool from leaving a backup copy.
    testenv::RunCommand("cd " + fmt_test::Quote(dir) + " && exiftool -q -m -overwrite_original " +
                            exiftoolArgs + " " + fmt_test::Quote(name) + " 2>&1",
                        &status);
    if (status != 0)
        return "";
    return testenv::ReadFile(path);
}

// The length field belongs to the JPEG segment and is big-endian even when the block inside is
// little-endian. It counts its own two bytes: 01 2c means 300 bytes from the field on.
uint32_t BlockLength(const unsigned char* block)
{
    return uint32_t(block[0]) << 8 | block[1];
}

// A copy of a raw block in a malloc'ed allocation, the way the tags hold it.
unsigned char* MallocCopy(const std::string& block)
{
    // The caller frees the result with std::free. After an update it must free the pointer it
    // holds then, since the update may have put another allocation in its place.
    auto* p = static_cast<unsigned char*>(std::malloc(block.size()));
    std::memcpy(p, block.data(), block.size());
    return p;
}

// ---- Tags written by exiftool

struct TagCase
{
    // Goes into a shell command as it stands, so texts with spaces carry their own quotes. A #
    // behind the tag name makes exiftool take the raw number instead of its wording.
    const char* arg;
    unsigned short tag;
    const char* name;
    const char* value;
};

// What the display texts of the tags written by exiftool must be.
const TagCase kTagCases[] = {
    {"-ExposureTime=1/250", 33434, "ExposureTime", "1/250 s"},
    {"-FNumber=5.6", 33437, "FNumber", "5.600"},
    {"-EXIF:Flash#=25", 37385, "Flash", "Flash fired, auto mode"},
    {"-Make=Canon", 271, "Make", "Canon"},
    {"-Orientation#=6", 274, "Orientation", "Right-Top"},
    {"-Model='EOS 5D'", 272, "Model", "EOS 5D"},
    {"-Software=Brovista", 305, "Software/Firmware", "Brovista"},
    {"-ImageDescription='A test picture'", 270, "ImageDescription", "A test picture"},
    {"-Artist=Someone", 315, "Artist", "Someone"},
    {"-Copyright='Brovista team'", 33432, "Copyright", "Brovista team"},
    {"-ModifyDate='2021:02:03 04:05:06'", 306, "Date/Time Taken", "2021:02:03 04:05:06"},
    {"-DateTimeOriginal='2020:01:02 03:04:05'", 36867, "Date/Time Original", "2020:01:02 03:04:05"},
    {"-CreateDate='2020:01:02 03:04:07'", 36868, "Date/Time Digitized", "2020:01:02 03:04:07"},
    {"-XResolution=300", 282, "XResolution", "300.00"},
    {"-ResolutionUnit=cm", 296, "ResolutionUnit", "Centimeters (cm)"},
    {"-YCbCrPositioning#=2", 531, "YCbCrPositioning", "Co-sited"},
    {"-ExifVersion=0230", 36864, "ExifVersion", "0230"},
    {"-ComponentsConfiguration#='1 2 3 0'", 37121, "ComponentConfiguration", "YCbCr"},
    {"-FlashpixVersion=0100", 40960, "FlashPixVersion", "Flashpix Format Version 1.0"},
    {"-ColorSpace#=65535", 40961, "ColorSpace", "Uncalibrated"},
    {"-ExposureCompensation=-0.7", 37380, "ExposureBiasValue", "-0.70"},
    {"-BrightnessValue=3.5", 37379, "BrightnessValue", "3.50"},
    {"-FocalLength=50", 37386, "FocalLength", "50.000 mm"},
    {"-SubjectDistance=1.5", 37382, "SubjectDistance", "1.500 m"},
    {"-MeteringMode#=5", 37383, "MeteringMode", "Pattern"},
    {"-LightSource#=12", 37384, "LightSource", "Daylight fluorescent (D 5700 \x96 7100K)"},
    {"-ExposureProgram#=2", 34850, "ExposureProgram", "Normal program"},
    {"-ExifImageWidth=64", 40962, "ExifImageWidth", "64 pixels"},
    {"-ExifImageHeight=48", 40963, "ExifImageHeight", "48 pixels"},
    {"-ISO=200", 34855, "ISOSpeedRatings", "defined"},
    {"-UserComment=hello", 37510, "UserComment", "hello"},
    {"-SubjectArea#='10 20'", 37396, "SubjectArea", "x:10, y:20)"},
    {"-SceneType#=1", 41729, "SceneType", "A directly photographed image"},
    {"-FileSource#=3", 41728, "FileSource", "DSC"},
    {"-WhiteBalance#=1", 41987, "WhiteBalance", "Manual white balance"},
    {"-SceneCaptureType#=3", 41990, "SceneCaptureType", "Night scene"},
    {"-Contrast#=2", 41992, "Contrast", "Hard"},
    {"-Saturation#=1", 41993, "Saturation", "Low saturation"},
    {"-Sharpness#=0", 41994, "Sharpness", "Normal"},
    {"-SubjectDistanceRange#=1", 41996, "SubjectDistanceRange", "Makro"},
    {"-ExposureMode#=2", 41986, "ExposureMode", "Auto bracket"},
    {"-CustomRendered#=1", 41985, "CustomRendered", "Custom process"},
    {"-GainControl#=4", 41991, "GainControl", "High gain down"},
    {"-SensingMethod#=2", 41495, "SensingMethod", "One-chip color area sensor"},
    {"-FocalPlaneResolutionUnit#=3", 41488, "FocalPlaneResolutionUnit", "Centimeter"},
    {"-FocalPlaneXResolution=1000", 41486, "FocalPlaneXResolution", "1000.00"},
    {"-DigitalZoomRatio=2", 41988, "DigitalZoomRatio", "2.00"},
    {"-FocalLengthIn35mmFormat=75", 41989, "FocalLengthIn35mmFilm", "75"},
    {"-SubSecTimeOriginal=1234", 37521, "SubsecTimeOriginal", "1234"},
    {"-SubSecTime=12", 37520, "SubsecTime", "Unknown"}, // 3 bytes: held in the entry itself
    {"-ImageUniqueID=0123456789abcdef0123456789abcdef", 42016, "ImageUniqueID",
     "0123456789abcdef0123456789abcdef"},
    // The interoperability directory is read: its tags have no names of their own.
    {"-InteropIndex=R98", 1, "Unknown Exif tag(1)", "Unknown"},
    {"-InteropVersion=0100", 2, "Unknown Exif tag(2)", "48"},
};

// The parameter is the byte order mark itself, "II" or "MM", and is handed to exiftool unchanged.
class ExifByteOrderTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ExifByteOrderTest, TagsWrittenByExiftoolShowTheirTexts)
{
    REQUIRE_TOOLS("exiftool", kConvert);
    const std::string dir = testenv::MakeScratchDir("exif");
    // The latitude makes exiftool write a GPS directory too, so that the checks below can show
    // that it is left out.
    std::string args = std::string("-ExifByteOrder=") + GetParam() + " -GPSLatitude=10 -GPSLatitudeRef=N";
    for (const TagCase& c : kTagCases)
        args += std::string(" ") + c.arg;
    const std::string bytes = MakeTaggedJpeg(dir, "tags.jpg", "64x48", args);
    ASSERT_FALSE(bytes.empty());

    // One file carries the tags of the whole table, so the tag numbers in it have to differ: for a
    // repeated tag the first value would win.
    ReadResult r = ReadBytes(bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.positionAfter, 0);
    EXPECT_EQ(r.tags->IsBigEndian(), std::string(GetParam()) == "MM");
    const ExifTagMap& main = r.tags->GetMainMap();
    for (const TagCase& c : kTagCases)
    {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(Name(main, c.tag), c.name);
        EXPECT_EQ(Value(main, c.tag), c.value);
    }
    // The GPS directory is neither shown nor followed (GPSVersionID would be tag 0).
    EXPECT_EQ(Find(main, 34853), nullptr);
    EXPECT_EQ(Find(main, 0), nullptr);
    // The sub-directory pointers only lead to their directories.
    EXPECT_EQ(Find(main, 34665), nullptr);
    EXPECT_EQ(Find(main, 40965), nullptr);
    // exiftool was given no thumbnail, so the second map stays empty, and an offset of 0 stands
    // for none.
    EXPECT_TRUE(r.tags->GetThumbnailMap().empty());
    EXPECT_EQ(r.tags->GetThumbnailOffset(), 0);

    // The raw block is the APP1 segment from its length field on.
    const uint32_t length = r.tags->GetRawLength();
    const int marker = r.tags->GetMarkerPosition();
    // More than the 2 length bytes and the 6 bytes of the Exif header, so there is content to
    // compare.
    ASSERT_GT(length, 8u);
    // The marker position is that of the 0xff byte. The raw block starts two bytes later, at the
    // length field, and its length leaves the marker out.
    EXPECT_EQ(bytes.substr(size_t(marker), 2), std::string("\xff\xe1", 2));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.tags->GetRawBlock()), length),
              bytes.substr(size_t(marker) + 2, length));
}

TEST_P(ExifByteOrderTest, ThumbnailOffsetPointsAtTheEmbeddedJpeg)
{
    REQUIRE_TOOLS("exiftool", kConvert);
    const std::string dir = testenv::MakeScratchDir("exif");
    ASSERT_TRUE(fmt_test::Convert("-size 32x24 xc:green " + fmt_test::Quote(dir + "thumb.jpg")));
    // The thumbnail is kept as plain bytes to compare with, since exiftool must embed it unchanged
    // and the offset must lead to exactly these bytes.
    const std::string thumb = testenv::ReadFile(dir + "thumb.jpg");
    const std::string bytes = MakeTaggedJpeg(dir, "thumbed.jpg", "64x48",
                                             std::string("-ExifByteOrder=") + GetParam() +
                                                 " -Make=Canon '-ThumbnailImage<=thumb.jpg'");
    ASSERT_FALSE(bytes.empty());

    ReadResult r = ReadBytes(bytes);
    ASSERT_TRUE(r.ok);
    const ExifTagMap& thumbMap = r.tags->GetThumbnailMap();
    EXPECT_EQ(Value(thumbMap, 259), "JPEG compression");
    EXPECT_EQ(Name(thumbMap, 514), "JpegIFByteCount");
    EXPECT_EQ(Value(thumbMap, 514), std::to_string(thumb.size()) + " bytes");
    // 513 and 514 describe the thumbnail and stand in its own directory; they must not slip into
    // the main map.
    EXPECT_EQ(Find(r.tags->GetMainMap(), 513), nullptr);
    EXPECT_EQ(Value(r.tags->GetMainMap(), 271), "Canon");

    // The offset counts from the start of the file and not, as the stored 513 value does, from the
    // TIFF header. That is why it can index bytes directly.
    const int offset = r.tags->GetThumbnailOffset();
    ASSERT_GT(offset, 0);
    // Makes sure that the whole thumbnail lies inside the file before the substr calls below rely
    // on it.
    ASSERT_LE(size_t(offset) + thumb.size(), bytes.size());
    EXPECT_EQ(bytes.substr(size_t(offset), 2), std::string("\xff\xd8", 2));
    EXPECT_EQ(bytes.substr(size_t(offset), thumb.size()), thumb);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifByteOrderTest, ::testing::Values("II", "MM"));

TEST(ExifTagsTest, ReadsThroughAFileStreamAndLeavesItAtTheStart)
{
    REQUIRE_TOOLS("exiftool", kConvert);
    const std::string dir = testenv::MakeScratchDir("exif");
    ASSERT_FALSE(MakeTaggedJpeg(dir, "f.jpg", "16x16", "-Make=Nikon -FNumber=2.8").empty());
    // The same reading through a stream on a real file instead of memory, entered by ReadFromJpeg.
    // The stream must stand at 0 afterwards, as it does after Read.
    GFileStream stream(GFileName((dir + "f.jpg").c_str()), GFileStream::OpenExisting, GStream::AccessRead);
    ExifTags tags;
    ASSERT_TRUE(tags.ReadFromJpeg(stream));
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(Value(tags.GetMainMap(), 271), "Nikon");
    EXPECT_EQ(Value(tags.GetMainMap(), 33437), "2.800");
}

// A segment of the JPEG header: marker, big-endian length that counts itself, data.
std::string Segment(unsigned char marker, const std::string& data)
{
    // The two bytes of the length field count too, so 12 bytes of data give 14. The most that fits
    // is 65533 bytes of data; beyond that the two length bytes would wrap.
    const size_t length = data.size() + 2;
    return std::string{'\xff', char(marker), char(length >> 8), char(length)} + data;
}

TEST(ExifTagsTest, FilesWithoutAnExifBlockHaveNone)
{
    // This block is valid, as the read at the end of the test proves. The cases that use it
    // therefore fail for where it stands or what precedes it, not for its content.
    BlockBuilder b(false);
    b.ifd0.push_back(BlockBuilder::AsciiEntry(271, "Canon"));
    const std::string block = b.Block();
    // The length 0x28 is 40: 2 for itself, 5 for the name with its zero and 33 of filling. The
    // explicit string lengths keep the zero bytes, at which a plain literal would end.
    const std::string app0 =
        std::string("\xff\xe0\x00\x28", 4) + std::string("JFIF\0", 5) + std::string(33, 'x');
    const std::string soi("\xff\xd8", 2), eoi("\xff\xd9", 2), app1("\xff\xe1", 2);
    // In the case that lands beside the marker, the length 5 covers itself and "abc", so the next
    // marker is looked for at "d". The length 0x7fff points 32767 bytes ahead, far past the end,
    // and the length 1 is less than the field itself takes. The last case leaves the block its
    // length field and "Exi".
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no Exif header", std::string("\xff\xd8\xff\xe1\x00\x20", 6) + "Exxf" + std::string(40, '\0')},
        {"JFIF only", soi + app0 + eoi},
        {"empty", ""},
        {"shorter than the marker search", std::string("\xff\xd8\xff\xe1\x00\x10", 6) + "Exif"},
        {"segment shorter than its header",
         std::string("\xff\xd8\xff\xe1\x00\x04", 6) + std::string("Exif\0\0", 6) + std::string(30, '\0')},
        // The image data is not searched: an EXIF block after the first scan is no header.
        {"after the first scan", soi + Segment(0xda, std::string(10, '\0')) + app1 + block + eoi},
        {"after the end of image", soi + eoi + app1 + block},
        // A length that runs past the end of the file, or lands on something that is no marker.
        {"segment longer than the file", soi + std::string("\xff\xfe\x7f\xff", 4) + "abc" + app1 + block},
        {"length landing beside the next marker",
         soi + std::string("\xff\xfe\x00\x05", 4) + "abcd" + app1 + block},
        {"length below its own size", soi + std::string("\xff\xfe\x00\x01", 4) + app1 + block},
        {"no start of image in the first 32 bytes", std::string(40, '\0') + soi + app1 + block + eoi},
        {"the block cut inside its header", soi + app0 + app1 + block.substr(0, 5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReadResult r = ReadBytes(c.bytes);
        EXPECT_FALSE(r.ok);
        // A failed read leaves no half result: no tags, no raw block, a length of 0, and the
        // stream back at the start just as after a good read.
        EXPECT_TRUE(r.tags->IsEmpty());
        EXPECT_EQ(r.tags->GetRawBlock(), nullptr);
        EXPECT_EQ(r.tags->GetRawLength(), 0u);
        EXPECT_EQ(r.positionAfter, 0);
    }
    // The same block right after the start of image is found.
    ReadResult r = ReadBytes(BlockBuilder::WrapBlock(block));
    EXPECT_TRUE(r.ok);
    // The marker follows the two bytes of the start of image directly.
    EXPECT_EQ(r.tags->GetMarkerPosition(), 2);
    EXPECT_EQ(Value(r.tags->GetMainMap(), 271), "Canon");
}

// The EXIF block is found behind whatever segments precede it, however far into the file.
TEST(ExifTagsTest, ExifBlockAfterOtherSegmentsIsFound)
{
    // The thumbnail is the shortest that can be recognised, a start and an end marker, so the
    // later check of its place compares all 4 bytes of it.
    BlockBuilder b(true);
    b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon"), BlockBuilder::AsciiEntry(272, "Model 7")};
    b.thumbnail = std::string("\xff\xd8\xff\xd9", 4);
    const std::string block = b.Block();
    const std::string app0 =
        std::string("\xff\xe0\x00\x28", 4) + std::string("JFIF\0", 5) + std::string(33, 'x');
    // The name, its closing zero and two number bytes make up the 14. The 3000 bytes after them
    // push the EXIF block well beyond the first few kilobytes of the file.
    const std::string icc =
        Segment(0xe2, std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(3000, '\x5a'));
    // XMP uses the same APP1 marker as EXIF, so the marker alone must not decide. The zero after
    // the name is added as a separate string, because a literal would end there.
    const std::string xmp = Segment(0xe1, "http://ns.adobe.com/xap/1.0/" + std::string(1, '\0') + "<x/>");
    // The restart marker ff d0 has no length field and must be stepped over as two bytes. The
    // largest segment is filled with 0xff, which looks like markers: a search that scanned its
    // bytes instead of jumping by its length of 65535 could stop inside it.
    struct Case
    {
        const char* what;
        std::string before;
    } cases[] = {
        {"a long APP0", app0},
        {"a comment and an ICC profile", Segment(0xfe, "made by hand") + icc},
        {"an XMP block in APP1", app0 + xmp},
        {"fill bytes and a restart marker", std::string("\xff\xff\xff\xd0", 4) + Segment(0xfe, "")},
        {"an empty segment of the largest length", Segment(0xed, std::string(65533, '\xff'))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string bytes = BlockBuilder::WrapBlock(block, c.before);
        ReadResult r = ReadBytes(bytes);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.positionAfter, 0);
        const int marker = r.tags->GetMarkerPosition();
        // 2 bytes of start of image, then the whole of the segments in front.
        EXPECT_EQ(marker, int(2 + c.before.size()));
        EXPECT_EQ(Value(r.tags->GetMainMap(), 271), "Canon");
        EXPECT_EQ(Value(r.tags->GetMainMap(), 272), "Model 7");
        ASSERT_EQ(r.tags->GetRawLength(), uint32_t(block.size()));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.tags->GetRawBlock()), block.size()), block);
        // The thumbnail's file offset counts from where the block really is.
        const int thumb = r.tags->GetThumbnailOffset();
        // Checked before the substr: 0 would mean that no thumbnail was found.
        ASSERT_GT(thumb, marker);
        EXPECT_EQ(bytes.substr(size_t(thumb), 4), b.thumbnail);
    }
    // Cut inside the block that follows the other segments: what came is kept.
    const std::string bytes = BlockBuilder::WrapBlock(block, app0);
    // The kept part is the start of image, the APP0 segment, the APP1 marker and the block less
    // its last 10 bytes. That takes the 4 bytes of thumbnail and reaches 6 bytes into the text of
    // tag 272, which is why this tag is gone while 271 stays.
    ReadResult r = ReadBytes(bytes.substr(0, 2 + app0.size() + 2 + block.size() - 10));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Value(r.tags->GetMainMap(), 271), "Canon");
    EXPECT_EQ(Find(r.tags->GetMainMap(), 272), nullptr);
    // The kept length is what really came, not what the length field in the file claims.
    EXPECT_EQ(r.tags->GetRawLength(), uint32_t(block.size() - 10));
}

// A photo whose EXIF block follows a comment and an ICC profile: the loaded picture keeps its
// tags, and a save that holds EXIF writes them again.
TEST(ExifTagsTest, PhotoWithExifAfterCommentAndIccProfileKeepsItsTags)
{
    const std::string dir = testenv::MakeScratchDir("exif");
    std::vector<unsigned char> pixels;
    // Four bytes a pixel with an opaque alpha; the products are cut to a byte, which gives a
    // picture with some detail.
    for (int i = 0; i < 40 * 30; ++i)
        pixels.insert(pixels.end(), {(unsigned char)(i * 7), (unsigned char)(i / 5), 0x80, 0xff});
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(40, 30, pixels)};
    ASSERT_EQ(fmt_test::EncodeFile(dir + "plain.jpg", ImageFormatJPG, layers), 0);
    const std::string plain = testenv::ReadFile(dir + "plain.jpg");
    ASSERT_GT(plain.size(), 24u);
    // The file is taken apart by the length of its first segment below, so that segment has to be
    // the JFIF header and start right after the start of image.
    ASSERT_EQ(plain.substr(0, 4), std::string("\xff\xd8\xff\xe0", 4));
    // The segments after the encoder's JFIF header: tables, frame, scan.
    const size_t afterJfif = 4 + (size_t((unsigned char)plain[4]) << 8 | (unsigned char)plain[5]);

    BlockBuilder b(false);
    b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon"), BlockBuilder::AsciiEntry(272, "EOS 5D")};
    // The tags claim 1600 by 1200 although the picture is 40 by 30. The difference shows later
    // whether the save wrote the real size.
    b.exif = {b.RationalEntry(33434, 1, 250), b.LongEntry(40962, 1600), b.LongEntry(40963, 1200)};
    const std::string icc =
        Segment(0xe2, std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(600, '\x11'));
    // The photo is the encoder's picture without its JFIF header: start of image, comment, ICC
    // profile, APP1 marker and block, then the tables, frame and scan.
    const std::string photo = std::string("\xff\xd8", 2) + Segment(0xfe, "A comment first") + icc +
                              std::string("\xff\xe1", 2) + b.Block() + plain.substr(afterJfif);
    ASSERT_TRUE(testenv::WriteFile(dir + "photo.jpg", photo));

    GImageLoaderPool pool;
    std::unique_ptr<GImage> in(pool.NewImage());
    // Has to be set before ReadHeader, since the tags are collected from the picture right after
    // that call.
    in->SetReadExif(1);
    ASSERT_EQ(in->ReadHeader((dir + "photo.jpg").c_str(), nullptr), 0);
    // The tags change owner here. They have to live until the Encode below has run, because the
    // second picture gets just a plain pointer to them.
    std::unique_ptr<ExifTags> tags = in->TakeExifTags();
    ASSERT_NE(tags, nullptr);
    // 2 bytes of start of image, then the comment segment with 2 of marker, 2 of length and 15 of
    // text, then the profile: 21 plus the size of icc.
    EXPECT_EQ(tags->GetMarkerPosition(), int(2 + 2 + 2 + 15 + icc.size()));
    EXPECT_EQ(Value(tags->GetMainMap(), 271), "Canon");
    EXPECT_EQ(Value(tags->GetMainMap(), 272), "EOS 5D");
    EXPECT_EQ(Value(tags->GetMainMap(), 33434), "1/250 s");
    // A reference into the first picture, which therefore must outlive its use. The depth and the
    // buffer are set before Decode, which fills the 40 * 30 * 4 bytes of decoded; the same
    // description then serves as the layer to save.
    GLayerDesc& desc = in->GetLayerDescs()[0];
    ASSERT_EQ(desc.width, 40u);
    std::vector<unsigned char> decoded(size_t(desc.width) * desc.height * 4);
    desc.bitsPerPixel = 32;
    desc.pixels = decoded.data();
    ASSERT_EQ(in->Decode((dir + "photo.jpg").c_str()), 0);

    std::unique_ptr<GImage> out(pool.NewImage());
    out->SetFormat(ImageFormatJPG);
    // The option makes the save write the EXIF block, and SetExifTags names the tags to take it
    // from; both come before Encode.
    out->GetLoader()->GetEncodeOptions().SetBool("HoldExif", true);
    out->SetExifTags(tags.get());
    out->AddLayerDesc(desc);
    ASSERT_EQ(out->Encode((dir + "saved.jpg").c_str()), 0);

    ReadResult saved = ReadBytes(testenv::ReadFile(dir + "saved.jpg"));
    ASSERT_TRUE(saved.ok) << "the saved file has an EXIF block";
    EXPECT_EQ(Value(saved.tags->GetMainMap(), 271), "Canon");
    EXPECT_EQ(Value(saved.tags->GetMainMap(), 272), "EOS 5D");
    EXPECT_EQ(Value(saved.tags->GetMainMap(), 33434), "1/250 s");
    // The size entries follow the saved picture, 40 by 30, while the camera's other tags come
    // through unchanged.
    EXPECT_EQ(Value(saved.tags->GetMainMap(), 40962), "40 pixels");
    EXPECT_EQ(Value(saved.tags->GetMainMap(), 40963), "30 pixels");

    // An outside reader agrees on both files.
    REQUIRE_TOOLS("exiftool");
    // -s3 prints the bare values, one to a line, in the order asked. The untouched photo still
    // says 1600, the saved one 40; the first letter of the name tells the two apart.
    for (const char* name : {"photo.jpg", "saved.jpg"})
    {
        int status = 0;
        const std::string info = testenv::RunCommand(
            "exiftool -s3 -Make -Model -ExifImageWidth " + fmt_test::Quote(dir + name), &status);
        EXPECT_EQ(status, 0) << name;
        EXPECT_EQ(info, std::string("Canon\nEOS 5D\n") + (name[0] == 'p' ? "1600\n" : "40\n")) << name;
    }
}

// ---- Hand-made blocks: the formatting rules and the entries that are left out

TEST(ExifTagsTest, RationalTexts)
{
    // The last argument is the number of decimals, and 0 asks for the fraction instead: 28/10 with
    // 3 gives 2.800, while 1/125 with 0 stays 1/125. A zero denominator gives "Invalid" and a zero
    // numerator a bare "0" without decimals.
    EXPECT_EQ(std::string(FormatRational(1, 3, 2).GetData()), "0.33");
    EXPECT_EQ(std::string(FormatRational(0, 5, 2).GetData()), "0");
    EXPECT_EQ(std::string(FormatRational(5, 0, 2).GetData()), "Invalid");
    EXPECT_EQ(std::string(FormatRational(1, 125, 0).GetData()), "1/125");
    EXPECT_EQ(std::string(FormatRational(28, 10, 3).GetData()), "2.800");
    // 3000000000 does not fit a signed 32-bit number, so the unsigned version must not pass it
    // through one.
    EXPECT_EQ(std::string(FormatRational(3000000000u, 1, 0).GetData()), "3000000000/1");
    EXPECT_EQ(std::string(FormatSignedRational(-5, 1, 2).GetData()), "-5.00");
    // The fraction is shown as stored: the minus stays at the denominator and nothing is reduced.
    EXPECT_EQ(std::string(FormatSignedRational(7, -2, 0).GetData()), "7/-2");
    EXPECT_EQ(std::string(FormatSignedRational(0, -2, 2).GetData()), "0");
    EXPECT_EQ(std::string(FormatSignedRational(1, 0, 2).GetData()), "Invalid");
}

// The parameter is the byte order given to BlockBuilder: true builds a big-endian block, false a
// little-endian one.
class ExifHandMadeTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(ExifHandMadeTest, FormattingRulesAndLeftOutEntries)
{
    BlockBuilder b(GetParam());
    // An entry has room for 4 bytes of value; longer values lie elsewhere in the block and the
    // entry holds their offset. So the 5 bytes of "Sony" with its zero are read through an offset,
    // while the 4 of "ABC" sit in the entry and show "Unknown". Entries in braces give tag, type,
    // count and bytes by hand, for types and counts the helpers do not make.
    b.ifd0 = {
        b.ShortEntry(274, {3}),                // Orientation
        b.ShortEntry(274, {8}),                // the same tag again: the first wins
        BlockBuilder::AsciiEntry(271, "Sony"), // count 5: a text of its own
        BlockBuilder::AsciiEntry(272, "ABC"),  // count 4: in the entry, "Unknown"
        BlockBuilder::RawEntry(305, exif_test::Ascii, 7, std::string("Tool\0\0\0", 7)), // zeros after
        b.RationalEntry(282, 1, 3),                                                     // XResolution 0.33
        b.RationalEntry(283, 5, 0),                                                     // YResolution Invalid
        b.RationalEntry(286, 0, 5),                                                     // XPosition 0
        b.ShortEntry(258, {8, 8, 8}),                                                   // BitsPerSample
        b.ShortEntry(530, {2, 1}),                                                      // YCbCrSubSampling
        b.ShortEntry(259, {99}), // Compression without a text
        {318, exif_test::Rational, 2, b.U32(313) + b.U32(1000) + b.U32(329) + b.U32(1000)}, // WhitePoint
        b.ShortEntry(301, std::vector<uint32_t>(768, 1)), // TransferFunction
        b.ShortEntry(297, {1, 2}),                        // PageNumber
        b.LongEntry(256, 4000),                           // ImageWidth as LONG
        b.ShortEntry(257, {3000}),                        // ImageLength as SHORT
        b.LongEntry(254, 7),                              // NewSubFileType without a text
        b.ShortEntry(50000, {7}),                         // not in the table
        b.LongEntry(50001, 4000000000u),
        {50002, exif_test::SLong, 1, b.U32(uint32_t(-12))},
        {50003, exif_test::SRational, 1, b.U32(uint32_t(-1)) + b.U32(3)},
        {50004, exif_test::Undefined, 3, std::string("\x09\x08\x07", 3)},
        BlockBuilder::AsciiEntry(50005, "free text"),
        {50006, 12, 1, b.U32(0x3ff00000) + b.U32(0)},          // DOUBLE: no text
        {50007, 11, 1, b.U32(0x3f800000)},                     // FLOAT held in the entry: 8 bytes, not there
        b.LongEntry(274 + 1000, 1),                            // 1274: unknown LONG
        b.LongEntry(319, 1),                                   // PrimaryChromaticities: nothing
        b.LongEntry(34853, 0),                                 // GPS pointer: nothing
        b.LongEntry(262, 2),                                   // Photometric as LONG: wrong type
        b.ShortEntry(277, {3, 3}),                             // SamplesPerPixel count 2: wrong count
        {270, exif_test::Ascii, 4001, std::string(4001, 'a')}, // too many values
    };
    // The tags of this directory appear in the same map as those of IFD0. Signed values are passed
    // as their 32-bit pattern, so uint32_t(-5) with the type SRational reads as -5.
    b.exif = {
        b.RationalEntry(33434, 1, 125),                                // ExposureTime
        b.RationalEntry(37377, uint32_t(-5), 1, exif_test::SRational), // ShutterSpeedValue -5
        b.RationalEntry(37378, 4, 1, exif_test::SRational),            // ApertureValue must be RATIONAL
        b.ShortEntry(37385, {2}),                                      // Flash 2
        b.ShortEntry(40961, {1}),                                      // sRGB
        b.ShortEntry(40962, {640}),
        b.LongEntry(40963, 480),
        b.ShortEntry(37396, {1, 2, 3}),                                       // SubjectArea circle
        b.ShortEntry(41492, {5, 6}),                                          // SubjectLocation
        {41728, exif_test::Undefined, 1, std::string("\x02", 1)},             // FileSource 2
        {41729, exif_test::Undefined, 1, std::string("\x05", 1)},             // SceneType 5
        {41730, exif_test::Undefined, 1, std::string("\x01", 1)},             // CFAPattern
        {37121, exif_test::Undefined, 4, std::string("\x04\x05\x06\x07", 4)}, // RGB, 7 shows nothing
        {40960, exif_test::Undefined, 4, std::string("0101")},                // FlashPix other version
        {37500, exif_test::Undefined, 10, std::string("MakerNote\0", 10)},    // MakerNote: text rule
        {37510, exif_test::Undefined, 12, std::string("UNICODE\0abcd", 12)},  // not ASCII: empty
        b.ShortEntry(34855, {100, 200}),                                      // ISOSpeedRatings
        {36864, exif_test::Undefined, 4, std::string("0220")},
        b.RationalEntry(41483, 3, 2), // FlashEnergy R0
        b.ShortEntry(37384, {14}),    // Cool white fluorescent
    };
    // The value 0 has a text, "Flash did not fire". If it replaced the 2 read before it, the
    // expected "Unknown" would not come out.
    b.interop = {b.ShortEntry(37385, {0})}; // Flash again, in the interoperability directory: not shown
    // Both tags also stand in IFD0 with other values, 99 and 1/3, so a mix-up of the two maps
    // would show in either of them.
    b.ifd1 = {b.ShortEntry(259, {6}), b.RationalEntry(282, 72, 1)};

    ReadResult r = ReadBytes(b.Jpeg());
    ASSERT_TRUE(r.ok);
    const ExifTagMap& m = r.tags->GetMainMap();
    // Some texts worked out: 313/1000 and 329/1000 give "0.31 0.33", the signed -1/3 of an unknown
    // tag gives "-0.333" with three decimals, and of the three bytes 09 08 07 just the first
    // shows, as "9".
    struct Expect
    {
        unsigned short tag;
        const char* name;
        const char* value;
    } expected[] = {
        {274, "Orientation", "Bottom-Right"},
        {271, "Make", "Sony"},
        {272, "Model", "Unknown"},
        {305, "Software/Firmware", ""},
        {282, "XResolution", "0.33"},
        {283, "YResolution", "Invalid"},
        {286, "XPosition", "0"},
        {258, "BitsPerSample", "8:8:8"},
        {530, "YCbCrSubSampling", "YCbCr4:2:2"},
        {259, "Compression", "Unknown (99)"},
        {318, "WhitePoint", "0.31 0.33"},
        {301, "TransferFunction", "defined"},
        {297, "PageNumber", "defined"},
        {256, "ImageWidth", "4000 pixels"},
        {257, "ImageLength", "3000 pixels"},
        {254, "NewSubFileType", "Unknown (7)"},
        {50000, "Unknown Exif tag(50000)", "7"},
        {50001, "Unknown Exif tag(50001)", "4000000000"},
        {50002, "Unknown Exif tag(50002)", "-12"},
        {50003, "Unknown Exif tag(50003)", "-0.333"},
        {50004, "Unknown Exif tag(50004)", "9"},
        {50005, "Unknown Exif tag(50005)", "free text"},
        {50006, "Unknown Exif tag(50006)", ""},
        {1274, "Unknown Exif tag(1274)", "1"},
        {33434, "ExposureTime", "1/125 s"},
        {37377, "ShutterSpeedValue", "-5.00"},
        {37385, "Flash", "Unknown"},
        {40961, "ColorSpace", "sRGB"},
        {40962, "ExifImageWidth", "640 pixels"},
        {40963, "ExifImageHeight", "480 pixels"},
        {37396, "SubjectArea", "(circle) x:1, y:2, diameter:3)"},
        {41492, "SubjectLocation", "x:5, y:6"},
        {41728, "FileSource", "Unknown (2)"},
        {41729, "SceneType", "Unknown (5)"},
        {41730, "CFAPattern", "defined"},
        {37121, "ComponentConfiguration", "RGB"},
        {40960, "FlashPixVersion", "Unknown"},
        {37500, "MakerNote", "MakerNote"},
        {37510, "UserComment", ""},
        {34855, "ISOSpeedRatings", "defined"},
        {36864, "ExifVersion", "0220"},
        {41483, "FlashEnergy", "3/2 BCPS"},
        {37384, "LightSource", "Cool white fluorescent (W 3900 \x96 4500K)"},
    };
    for (const Expect& e : expected)
    {
        SCOPED_TRACE(e.tag);
        EXPECT_EQ(Name(m, e.tag), e.name);
        EXPECT_EQ(Value(m, e.tag), e.value);
    }
    // Wrong types or counts, the pointers and the entries with too many values give no tag.
    for (unsigned short tag : {319, 34853, 262, 277, 270, 37378, 34665, 40965, 50007})
        EXPECT_EQ(Find(m, tag), nullptr) << tag;
    // With the size equal, the list is complete: a tag that came out without being listed would
    // fail here even though its text was never compared.
    EXPECT_EQ(m.size(), sizeof expected / sizeof expected[0]);

    const ExifTagMap& t = r.tags->GetThumbnailMap();
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(Value(t, 259), "JPEG compression");
    EXPECT_EQ(Value(t, 282), "72.00");
    // No thumbnail offset in the thumbnail's directory: no thumbnail.
    EXPECT_EQ(r.tags->GetThumbnailOffset(), 0);
}

// Works through one block per value, in contrast to the large block of the test before, and looks
// at texts alone.
TEST_P(ExifHandMadeTest, EveryEnumerationText)
{
    // Each enumerated tag with a value that has a text and one that has none.
    struct Enum
    {
        unsigned short tag;
        uint32_t value;
        const char* text;
    } cases[] = {
        {262, 32803, "CFA"},
        {262, 5, "Unknown (5)"},
        {284, 2, "Planar format"},
        {296, 1, "No unit"},
        {531, 1, "Centered"},
        {34850, 8, "Landscape mode"},
        {34850, 9, "Unknown (9)"},
        {37383, 6, "Partial"},
        {37383, 255, "Unknown (255)"},
        {37384, 255, "other light source"},
        {37384, 16, "Unknown (16)"},
        {37385, 95, "Flash fired, auto mode, return light detected, red-eye reduction mode"},
        {37385, 100, "Unknown"},
        {40961, 2, "Unknown (2)"},
        {41488, 2, "Inch"},
        {41495, 8, "Color sequential linear sensor"},
        {41495, 6, "Unknown (6)"},
        {41985, 2, "Unknown (2)"},
        {41986, 0, "Auto exposure"},
        {41987, 0, "Auto white balance"},
        {41990, 0, "Standard"},
        {41991, 0, "None"},
        {41992, 1, "Soft"},
        {41993, 2, "High saturation"},
        {41994, 2, "Hard"},
        {41996, 3, "Distant view"},
        {274, 1, "Top-Left"},
        {274, 0, "Unknown (0)"},
        {259, 7, "TIFF/JPEG compression"},
    };
    // Each value needs a block of its own, since the list repeats tags such as 262 and a second
    // entry with the same number would be ignored.
    for (const Enum& c : cases)
    {
        BlockBuilder b(GetParam());
        b.ifd0 = {b.ShortEntry(c.tag, {c.value})};
        ReadResult r = ReadBytes(b.Jpeg());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(Value(r.tags->GetMainMap(), c.tag), c.text) << c.tag << " " << c.value;
    }
    // Tag 254 stands apart because it is written as a LONG, while the loop above writes each value
    // as a SHORT.
    BlockBuilder b(GetParam());
    b.ifd0 = {b.LongEntry(254, 1)};
    EXPECT_EQ(Value(ReadBytes(b.Jpeg()).tags->GetMainMap(), 254), "Indicates thumbnail");
}

TEST_P(ExifHandMadeTest, TextRuleAndUserComment)
{
    BlockBuilder b(GetParam());
    // A text is shown when it has a place outside the entry and ends in exactly one zero. "Leic"
    // fills the 4 bytes of the entry, "Nikon" ends in three zeros and "abcdef" in none; "Page"
    // with its zero takes 5 bytes and comes through.
    b.ifd0 = {
        BlockBuilder::RawEntry(271, exif_test::Ascii, 4, std::string("Leic", 4)),        // in the entry
        BlockBuilder::RawEntry(272, exif_test::Ascii, 8, std::string("Nikon\0\0\0", 8)), // two zeros
        BlockBuilder::RawEntry(269, exif_test::Ascii, 6, std::string("abcdef", 6)),      // no terminator
        BlockBuilder::AsciiEntry(285, "Page"),
    };
    b.exif = {{37510, exif_test::Undefined, 14, std::string("ASCII\0\0\0comment", 14)},
              BlockBuilder::RawEntry(37520, exif_test::Ascii, 4, std::string("123\0", 4))};
    ReadResult r = ReadBytes(b.Jpeg());
    ASSERT_TRUE(r.ok);
    const ExifTagMap& m = r.tags->GetMainMap();
    EXPECT_EQ(Value(m, 271), "Unknown");
    EXPECT_EQ(Value(m, 272), "");
    EXPECT_EQ(Value(m, 269), "");
    EXPECT_EQ(Value(m, 285), "Page");
    // The count of 14 covers the 8 bytes of character code and 6 of text, so the block itself ends
    // at "commen"; nothing was cut off in the reading.
    EXPECT_EQ(Value(m, 37510), "commen");
    EXPECT_EQ(Value(m, 37520), "Unknown");
}

TEST_P(ExifHandMadeTest, DamagedDirectoriesEndTheReading)
{
    // A directory of more than 512 entries ends the reading: the Exif directory after it is not read.
    {
        BlockBuilder b(GetParam());
        b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon")};
        b.exif = {b.ShortEntry(37385, {1})};
        b.ifd1 = {b.ShortEntry(259, {6})};
        std::string bytes = b.Jpeg();
        ReadResult whole = ReadBytes(bytes);
        // The undamaged file is read first, to prove that the flash and the thumbnail's tag are
        // lost through the changed count and nothing else.
        ASSERT_EQ(Value(whole.tags->GetMainMap(), 37385), "Flash fired");
        ASSERT_EQ(whole.tags->GetThumbnailMap().size(), 1u);
        // IFD1 follows IFD0 (1 entry + pointer), Exif directory: give IFD1 513 entries.
        const size_t tiff = 12;
        // The TIFF header starts at byte 12, after 2 bytes of start of image, 2 of marker, 2 of
        // length and 6 of Exif header; it is 8 bytes long, so IFD0 is at 20.
        const size_t ifd0 = tiff + 8;
        // A directory takes 2 bytes of count, 12 for each entry and 4 for the offset of the next
        // one. With its two entries IFD0 takes 30 bytes, which puts the Exif directory at 50 and
        // IFD1, after that directory's 18 bytes, at 68.
        const size_t exif = ifd0 + 2 + 2 * 12 + 4;
        const size_t ifd1 = exif + 2 + 12 + 4;
        const std::string count513 = b.U16(513);
        // Just the count is changed; no entries are added. The Exif directory lies earlier in the
        // file, yet its flash is lost, so IFD1 is read before it.
        bytes.replace(ifd1, 2, count513);
        ReadResult r = ReadBytes(bytes);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(Value(r.tags->GetMainMap(), 271), "Canon");
        EXPECT_EQ(Find(r.tags->GetMainMap(), 37385), nullptr);
        EXPECT_TRUE(r.tags->GetThumbnailMap().empty());
    }
    // An IFD0 whose next offset points at itself: IFD1 is IFD0 read again, once.
    {
        BlockBuilder b(GetParam());
        b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon"), b.ShortEntry(274, {1})};
        std::string bytes = b.Jpeg();
        // The offset of the next directory follows the last entry of IFD0: 12 + 8 + 2 + 24 = 46.
        // The 8 written there counts from the TIFF header and is where IFD0 itself starts.
        const size_t next = 12 + 8 + 2 + 2 * 12;
        bytes.replace(next, 4, b.U32(8));
        ReadResult r = ReadBytes(bytes);
        EXPECT_TRUE(r.ok);
        // The two tags land once in each map. The second pass does not follow the next offset
        // again, or the reading would go round without end.
        EXPECT_EQ(r.tags->GetMainMap().size(), 2u);
        EXPECT_EQ(r.tags->GetThumbnailMap().size(), 2u);
        EXPECT_EQ(Value(r.tags->GetThumbnailMap(), 274), "Top-Left");
    }
    // An Exif directory pointing at itself as interoperability directory is read twice at most.
    {
        BlockBuilder b(GetParam());
        // The 0 is a placeholder that keeps room for the pointer; its real value is put in below,
        // once the position of the directory is known.
        b.exif = {b.ShortEntry(37385, {0}), b.LongEntry(40965, 0)};
        std::string bytes = b.Jpeg();
        // IFD0 holds just the pointer made by the builder, so the Exif directory starts at 38. The
        // value of its second entry is at 38 + 2 + 12 + 8 = 60, and it gets 26, since offsets
        // leave out the 12 bytes before the TIFF header.
        const size_t exif = 12 + 8 + 2 + 12 + 4;
        bytes.replace(exif + 2 + 12 + 8, 4, b.U32(uint32_t(exif - 12)));
        ReadResult r = ReadBytes(bytes);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(Value(r.tags->GetMainMap(), 37385), "Flash did not fire");
    }
    // A first directory beyond the block: nothing, but the block is kept.
    {
        BlockBuilder b(GetParam());
        b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon")};
        std::string bytes = b.Jpeg();
        // The offset of the first directory is in the last 4 bytes of the TIFF header, after the
        // byte order mark and the magic number. The value is close to the 32-bit limit, so a
        // bounds check that added to it could wrap round to a small number.
        bytes.replace(12 + 4, 4, b.U32(0xfffffff0u));
        ReadResult r = ReadBytes(bytes);
        EXPECT_TRUE(r.ok);
        // A successful read says that a block was found, not that it gave tags.
        EXPECT_TRUE(r.tags->IsEmpty());
        EXPECT_NE(r.tags->GetRawBlock(), nullptr);
    }
    // A value offset that runs past the block leaves only that entry out.
    {
        BlockBuilder b(GetParam());
        b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon"), BlockBuilder::AsciiEntry(272, "Model X")};
        std::string bytes = b.Jpeg();
        // The value field of the second entry: 20 for IFD0, 2 for the count, 12 for the first
        // entry, then 8 for tag, type and count, which makes 42.
        const size_t modelValue = 12 + 8 + 2 + 12 + 8;
        // Adding the 8 bytes of "Model X" to 0xfffffffc gives 4 in 32 bits, so a plain sum would
        // look as if it lay inside the block.
        bytes.replace(modelValue, 4, b.U32(0xfffffffcu));
        ReadResult r = ReadBytes(bytes);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(Value(r.tags->GetMainMap(), 271), "Canon");
        EXPECT_EQ(Find(r.tags->GetMainMap(), 272), nullptr);
    }
}

TEST_P(ExifHandMadeTest, TruncatedFileKeepsWhatCame)
{
    BlockBuilder b(GetParam());
    // The long model name comes last in the block, so a cut of 6 bytes falls into its 18 and
    // leaves "Canon" before it whole.
    b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon"), BlockBuilder::AsciiEntry(272, "A long model name")};
    std::string bytes = b.Jpeg();
    const std::string block = b.Block();
    // Cut inside the model's text: the make is still shown, the model is not.
    const size_t cut = 4 + block.size() - 6;
    ReadResult r = ReadBytes(bytes.substr(0, cut));
    // The length field still claims the full block, but a file that ends early does not make the
    // read fail.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Value(r.tags->GetMainMap(), 271), "Canon");
    EXPECT_EQ(Find(r.tags->GetMainMap(), 272), nullptr);
    // The kept block says how long it really is.
    EXPECT_EQ(r.tags->GetRawLength(), uint32_t(cut - 4));
    EXPECT_EQ(r.positionAfter, 0);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifHandMadeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "MM" : "II"; });

TEST(ExifTagsTest, AddTagAddsOrReplacesTheValue)
{
    ExifTags tags;
    EXPECT_TRUE(tags.IsEmpty());
    EXPECT_EQ(tags.GetThumbnailOffset(), 0);
    tags.SetTag(40962, "ExifImageWidth", "640");
    EXPECT_FALSE(tags.IsEmpty());
    // The tag exists already, so just its value changes and the first name stays; "Other name"
    // must not appear.
    tags.AddTag(40962, "Other name", "800");
    const ExifTag* t = Find(tags.GetMainMap(), 40962);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->GetName().GetData()), "ExifImageWidth");
    EXPECT_EQ(std::string(t->GetValue().GetData()), "800");
    EXPECT_EQ(tags.GetMainMap().size(), 1u);
    EXPECT_TRUE(tags.GetThumbnailMap().empty());
}

TEST(ExifTagsTest, ReadingAgainReplacesEverything)
{
    // The two blocks differ in byte order, tags and thumbnail, so that whatever the first read
    // left behind would show after the second.
    BlockBuilder a(false), b(true);
    a.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon"), a.ShortEntry(274, {1})};
    a.thumbnail = std::string("\xff\xd8\xff\xd9", 4);
    b.ifd0 = {BlockBuilder::AsciiEntry(272, "Model")};
    ExifTags tags;
    std::string first = a.Jpeg(), second = b.Jpeg();
    GMemStream s1(first.data(), int(first.size()), GStream::AccessRead);
    ASSERT_TRUE(tags.Read(s1));
    EXPECT_GT(tags.GetThumbnailOffset(), 0);
    GMemStream s2(second.data(), int(second.size()), GStream::AccessRead);
    ASSERT_TRUE(tags.Read(s2));
    EXPECT_TRUE(tags.IsBigEndian());
    // One tag, not three: the first block's 271 and 274 are gone, and with them its thumbnail
    // directory and offset.
    EXPECT_EQ(tags.GetMainMap().size(), 1u);
    EXPECT_TRUE(tags.GetThumbnailMap().empty());
    EXPECT_EQ(tags.GetThumbnailOffset(), 0);
    EXPECT_EQ(tags.GetRawLength(), uint32_t(b.Block().size()));
}

TEST(ExifTagsTest, ThumbnailOffsetOutsideTheBlockIsNone)
{
    BlockBuilder b(false);
    b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon")};
    // A block is at most 65535 bytes long, so an offset of 100000 lies outside it for certain.
    b.ifd1 = {b.LongEntry(513, 100000), b.LongEntry(514, 10)};
    ReadResult r = ReadBytes(b.Jpeg());
    ASSERT_TRUE(r.ok);
    // The number is still shown as the tag's text; it is refused just as a place to look for the
    // thumbnail.
    EXPECT_EQ(Value(r.tags->GetThumbnailMap(), 513), "100000");
    EXPECT_EQ(r.tags->GetThumbnailOffset(), 0);
}

// ---- UpdateExifBlock

// A picture of four flat quadrants (blue, green, red bytes): top-left red, top-right green,
// bottom-left blue, bottom-right white.
std::vector<unsigned char> Quadrants(int w, int h)
{
    std::vector<unsigned char> p(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            unsigned char* q = &p[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The halves split at w / 2 and h / 2, so an odd width leaves the extra column on the
            // right: at 101, x from 50 on is right.
            const bool right = x >= w / 2, bottom = y >= h / 2;
            const unsigned char r = (!right && !bottom) || (right && bottom) ? 255 : 0;
            const unsigned char g = (right && !bottom) || (right && bottom) ? 255 : 0;
            const unsigned char bl = (!right && bottom) || (right && bottom) ? 255 : 0;
            q[0] = bl;
            q[1] = g;
            q[2] = r;
            // An alpha that is neither 0 nor 255. The thumbnail is expected in the plain colours,
            // so the value must not be blended in.
            q[3] = 77;
        }
    return p;
}

TEST(UpdateExifBlockTest, ThumbnailSizes)
{
    // A picture is fitted into 160 by 120, is not enlarged, and keeps at least one pixel each way.
    // The other side is cut, not rounded: 161 by 120 gives 120 * 160 / 161 = 119.25, so 119, and
    // 1601 by 1200 gives 119.9, again 119. For 100000 by 1 the height falls below one and is
    // raised to 1, and so are both sides of 0 by 0.
    struct Case
    {
        int w, h, tw, th;
    } cases[] = {
        {4000, 3000, 160, 120}, {3000, 4000, 90, 120},  {100, 50, 100, 50},     {160, 120, 160, 120},
        {161, 120, 160, 119},   {1000, 10, 160, 1},     {10, 1000, 1, 120},     {100000, 1, 160, 1},
        {1, 100000, 1, 120},    {1600, 1200, 160, 120}, {1601, 1200, 160, 119}, {0, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        // No valid size is -1, so a result that was not written cannot match.
        int tw = -1, th = -1;
        ExifThumbnailSize(c.w, c.h, tw, th);
        EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
    }
}

// The parameter is the byte order mark that exiftool is told to use for the file to be updated.
class UpdateExifBlockFileTest : public ::testing::TestWithParam<const char*>
{
};

// Saving with EXIF kept: a picture loaded from a tagged JPEG gets the new size and a new thumbnail
// of its pixels; exiftool reads the result.
TEST_P(UpdateExifBlockFileTest, NewSizeAndThumbnailAreWritten)
{
    REQUIRE_TOOLS("exiftool", kConvert, "identify-im6.q16");
    const std::string dir = testenv::MakeScratchDir("exifupd");
    // Yellow is none of the four quadrant colours, so an old thumbnail left in the file would fail
    // the colour probes.
    ASSERT_TRUE(fmt_test::Convert("-size 40x30 xc:yellow " + fmt_test::Quote(dir + "thumb.jpg")));
    const std::string original = MakeTaggedJpeg(dir, "orig.jpg", "64x48",
                                                std::string("-ExifByteOrder=") + GetParam() +
                                                    " -Make=Canon -ExifImageWidth#=64 -ExifImageHeight#=48 "
                                                    "-Orientation#=1 '-ThumbnailImage<=thumb.jpg'");
    ASSERT_FALSE(original.empty());
    ReadResult r = ReadBytes(original);
    ASSERT_TRUE(r.ok);
    // The length and place of the old block are noted before the updates, because they are needed
    // later to cut it out of the original file.
    const uint32_t oldLength = r.tags->GetRawLength();
    const int marker = r.tags->GetMarkerPosition();

    struct Size
    {
        // The picture's size, then the thumbnail expected for it: one limited by its width, one by
        // its height, and one small enough to keep its size.
        int w, h, tw, th;
    } sizes[] = {{4000, 3000, 160, 120}, {3000, 4000, 90, 120}, {100, 50, 100, 50}};
    for (const Size& s : sizes)
    {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // Fresh tags for each size, as the update changes the raw block they hold; a second update
        // would otherwise start from the result of the first.
        ExifTags tags;
        {
            std::string copy = original;
            GMemStream stream(copy.data(), int(copy.size()), GStream::AccessRead);
            ASSERT_TRUE(tags.Read(stream));
        }
        const std::vector<unsigned char> pixels = Quadrants(s.w, s.h);
        const int thumbLength = UpdateExifBlock(tags.RawBlock(), pixels.data(), s.w, s.h, 0, true);
        ASSERT_GT(thumbLength, 0);
        // Fetched after the update, since the block may have moved to another allocation and its
        // length field has changed.
        const unsigned char* block = tags.GetRawBlock();
        const uint32_t newLength = tags.GetRawLength();
        // The block ends with the new thumbnail.
        EXPECT_EQ(block[newLength - 2], 0xff);
        EXPECT_EQ(block[newLength - 1], 0xd9);
        // Counting the returned length back from the end must land on the start marker ff d8, so
        // the thumbnail fills the tail of the block without a gap or leftover.
        EXPECT_EQ(block[newLength - uint32_t(thumbLength)], 0xff);
        EXPECT_EQ(block[newLength - uint32_t(thumbLength) + 1], 0xd8);

        // The file with the new APP1 in place of the old one.
        const std::string updated = original.substr(0, size_t(marker) + 2) +
                                    std::string(reinterpret_cast<const char*>(block), newLength) +
                                    original.substr(size_t(marker) + 2 + oldLength);
        const std::string path = dir + "updated.jpg";
        ASSERT_TRUE(testenv::WriteFile(path, updated));
        // exiftool sees the new sizes, written as LONG, the thumbnail's new length and the other tags.
        const std::string verbose = testenv::RunCommand("exiftool -v3 " + fmt_test::Quote(path));
        // 0xa002 is 40962, 0xa003 is 40963 and 0x0202 is 514. int32u is exiftool's word for LONG,
        // so these lines check the type of the entries as well as their values.
        for (const std::string& line :
             {"ExifImageWidth = " + std::to_string(s.w), "ExifImageHeight = " + std::to_string(s.h),
              "ThumbnailLength = " + std::to_string(thumbLength), std::string("Make = Canon"),
              std::string("Tag 0xa002 (4 bytes, int32u[1])"), std::string("Tag 0xa003 (4 bytes, int32u[1])"),
              std::string("Tag 0x0202 (4 bytes, int32u[1])")})
            EXPECT_NE(verbose.find(line), std::string::npos) << line;

        // The thumbnail shows the picture: its size, quality 75 without chroma subsampling, no JFIF
        // marker, and the four quadrants' colours.
        testenv::RunCommand("exiftool -b -ThumbnailImage " + fmt_test::Quote(path) + " > " +
                            fmt_test::Quote(dir + "t.jpg"));
        // 1x1 for all three components means that no colour is stored at reduced resolution.
        EXPECT_EQ(testenv::RunCommand("identify-im6.q16 -format '%w %h %Q %[jpeg:sampling-factor]' " +
                                      fmt_test::Quote(dir + "t.jpg")),
                  std::to_string(s.tw) + " " + std::to_string(s.th) + " 75 1x1,1x1,1x1");
        // ff db starts the quantisation tables. Right behind the start of image, it leaves no
        // place for a JFIF segment.
        EXPECT_EQ(testenv::ReadFile(dir + "t.jpg").substr(2, 2), std::string("\xff\xdb", 2));
        const std::string rgb = fmt_test::Oracle(dir + "t.jpg", 3);
        ASSERT_EQ(rgb.size(), size_t(s.tw) * size_t(s.th) * 3);
        // The decoded rows are red, green, blue, three bytes a pixel, while Quadrants writes blue
        // first. The cast keeps values above 127 from turning negative where char is signed.
        auto at = [&](int x, int y, int c)
        { return int((unsigned char)rgb[(size_t(y) * size_t(s.tw) + size_t(x)) * 3 + size_t(c)]); };
        struct Probe
        {
            // The probes sit in the middle of the quadrants, far from the edges where JPEG blurs:
            // for 160 by 120 at 40,30 and 120,30 and at 40,90 and 120,90.
            int x, y, r, g, b;
        } probes[] = {{s.tw / 4, s.th / 4, 255, 0, 0},
                      {3 * s.tw / 4, s.th / 4, 0, 255, 0},
                      {s.tw / 4, 3 * s.th / 4, 0, 0, 255},
                      {3 * s.tw / 4, 3 * s.th / 4, 255, 255, 255}};
        // Quality 75 on flat areas away from the edges: within a few levels.
        for (const Probe& p : probes)
        {
            EXPECT_NEAR(at(p.x, p.y, 0), p.r, 12) << p.x << "," << p.y;
            EXPECT_NEAR(at(p.x, p.y, 1), p.g, 12) << p.x << "," << p.y;
            EXPECT_NEAR(at(p.x, p.y, 2), p.b, 12) << p.x << "," << p.y;
        }

        // Read back: the tags show the new values and the offset finds the new thumbnail.
        ReadResult back = ReadBytes(updated);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(Value(back.tags->GetMainMap(), 40962), std::to_string(s.w) + " pixels");
        EXPECT_EQ(Value(back.tags->GetThumbnailMap(), 514), std::to_string(thumbLength) + " bytes");
        // This offset comes from the updated 513 entry, so the comparison below shows that the
        // entry and the real place of the thumbnail agree.
        const int offset = back.tags->GetThumbnailOffset();
        ASSERT_GT(offset, 0);
        EXPECT_EQ(
            updated.substr(size_t(offset), size_t(thumbLength)),
            std::string(reinterpret_cast<const char*>(block) + newLength - thumbLength, size_t(thumbLength)));
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, UpdateExifBlockFileTest, ::testing::Values("II", "MM"));

// A transform of the test: the thumbnail reversed behind a marker, with the code in it, so that
// what comes back can be told apart.
unsigned char g_lastCode = 0;
// length goes in as the size of the old thumbnail and comes out as that of the result, so 13 bytes
// become 16. The result is malloc'ed and handed to the caller.
unsigned char* FakeTransform(const unsigned char* data, unsigned long& length, unsigned char code)
{
    g_lastCode = code;
    const unsigned long n = length + 3;
    auto* out = static_cast<unsigned char*>(std::malloc(n));
    out[0] = 0xff;
    out[1] = 0xd8;
    out[2] = code;
    for (unsigned long i = 0; i < length; ++i)
        out[3 + i] = data[length - 1 - i];
    length = n;
    return out;
}

// Null stands for failure; the update must then keep the old thumbnail.
unsigned char* FailingTransform(const unsigned char*, unsigned long&, unsigned char)
{
    return nullptr;
}

unsigned char* HugeTransform(const unsigned char*, unsigned long& length, unsigned char)
{
    // The block's length field can say 65535 at most, so 70000 bytes cannot be stored. The result
    // starts like a JPEG, which leaves its size as the reason for the refusal.
    length = 70000;
    auto* out = static_cast<unsigned char*>(std::calloc(length, 1));
    out[0] = 0xff;
    out[1] = 0xd8;
    return out;
}

class UpdateExifBlockHandMadeTest : public ::testing::TestWithParam<bool>
{
  protected:
    BlockBuilder b{GetParam()};
    void SetUp() override
    {
        b.ifd0 = {BlockBuilder::AsciiEntry(271, "Canon"), b.ShortEntry(274, {1})};
        // The flash stands between the two sizes, so the update has to find both by their tags and
        // must leave the entry between them alone.
        b.exif = {b.ShortEntry(40962, {64}), b.ShortEntry(37385, {0}), b.ShortEntry(40963, {48})};
        b.ifd1 = {b.ShortEntry(259, {6})};
        // 2 bytes of start marker, 9 letters and 2 of end marker; the 13 comes back in the lengths
        // expected below.
        b.thumbnail = std::string("\xff\xd8thumbnail\xff\xd9", 13);
    }
    // The tags of a block.
    std::unique_ptr<ExifTags> Tags(const unsigned char* block)
    {
        // The block is cut by its own length field and not by a size the test knows, so a wrong
        // field would spoil the reading that follows.
        const std::string raw(reinterpret_cast<const char*>(block), BlockLength(block));
        return std::move(ReadBytes(BlockBuilder::WrapBlock(raw)).tags);
    }
};

TEST_P(UpdateExifBlockHandMadeTest, TransformedThumbnailReplacesTheOldOne)
{
    const std::string original = b.Block() + "trailing bytes after the thumbnail";
    std::string withTail = original;
    // The length field has to cover the added tail as well, or the tail would not be part of the
    // block. It is written high byte first in both byte orders.
    withTail[0] = char(withTail.size() >> 8);
    withTail[1] = char(withTail.size());
    unsigned char* block = MallocCopy(withTail);
    // No pixels are passed: turning the old thumbnail needs none, just the code 5 and the
    // function. The result is 13 + 3 = 16.
    const int n = UpdateExifBlock(block, nullptr, 48, 64, 5, false, FakeTransform);
    EXPECT_EQ(n, 16);
    EXPECT_EQ(g_lastCode, 5);
    const uint32_t length = BlockLength(block);
    // The block ends with the new thumbnail; what followed the old one is gone.
    const size_t thumbAt = b.Block().size() - b.thumbnail.size();
    // The start of the old thumbnail plus the 16 new bytes; the tail is dropped although the block
    // used to count it.
    EXPECT_EQ(length, thumbAt + 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block) + thumbAt, 3), std::string("\xff\xd8\x05", 3));
    auto tags = Tags(block);
    EXPECT_EQ(Value(tags->GetMainMap(), 40962), "48 pixels");
    EXPECT_EQ(Value(tags->GetMainMap(), 40963), "64 pixels");
    EXPECT_EQ(Value(tags->GetMainMap(), 37385), "Flash did not fire");
    EXPECT_EQ(Value(tags->GetThumbnailMap(), 514), "16 bytes");
    // The stored offset counts from the TIFF header, which is 8 bytes into the block: 2 of length
    // and 6 of Exif header.
    EXPECT_EQ(Value(tags->GetThumbnailMap(), 513), std::to_string(thumbAt - 8));
    std::free(block);
}

TEST_P(UpdateExifBlockHandMadeTest, NoThumbnailReplacedKeepsTheBlockWithItsNewSize)
{
    struct Case
    {
        const char* what;
        unsigned char code;
        // Asks for a new thumbnail from the pixels. A code other than 0 asks for the old one to be
        // transformed instead.
        bool make;
        JpegMemoryTransform transform;
        bool thumbnail;
    } cases[] = {
        {"code 0 without a new thumbnail", 0, false, nullptr, true},
        {"transform without a transformer", 6, false, nullptr, true},
        {"transform that fails", 6, false, FailingTransform, true},
        {"thumbnail beyond 64 KiB", 6, false, HugeTransform, true},
        {"no pixels", 0, true, nullptr, true},
        {"no thumbnail in the block", 0, true, nullptr, false},
        {"no thumbnail to transform", 5, false, FakeTransform, false},
    };
    const std::vector<unsigned char> pixels = Quadrants(20, 10);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A copy, so that a case without a thumbnail does not take it from the cases after it.
        BlockBuilder bb = b;
        if (!c.thumbnail)
            bb.thumbnail.clear();
        const std::string original = bb.Block();
        unsigned char* block = MallocCopy(original);
        unsigned char* const before = block;
        // The case is chosen by its text, so the wording here and in the table has to stay the
        // same, or the case would run with pixels.
        const bool noPixels = std::string(c.what) == "no pixels";
        EXPECT_EQ(
            UpdateExifBlock(block, noPixels ? nullptr : pixels.data(), 20, 10, c.code, c.make, c.transform),
            0);
        // The block stays where it was and keeps its length, yet the sizes below are new. A result
        // of 0 thus means that no thumbnail was written, not that nothing was done.
        EXPECT_EQ(block, before);
        EXPECT_EQ(BlockLength(block), original.size());
        auto tags = Tags(block);
        EXPECT_EQ(Value(tags->GetMainMap(), 40962), "20 pixels");
        EXPECT_EQ(Value(tags->GetMainMap(), 40963), "10 pixels");
        if (c.thumbnail)
        {
            // Still the 13 bytes of the old thumbnail.
            EXPECT_EQ(Value(tags->GetThumbnailMap(), 514), "13 bytes");
        }
        std::free(block);
    }
    // Without a block there is nothing to update: the result is 0 and no block is created.
    unsigned char* none = nullptr;
    EXPECT_EQ(UpdateExifBlock(none, pixels.data(), 20, 10, 0, true), 0);
    EXPECT_EQ(none, nullptr);
}

TEST_P(UpdateExifBlockHandMadeTest, ExifDirectoryOfOneEntryKeepsItsSize)
{
    // With this single entry the directory is passed over, so the width stays 64 while the picture
    // is 20 wide. The thumbnail is replaced all the same, which the positive result shows.
    b.exif = {b.ShortEntry(40962, {64})};
    unsigned char* block = MallocCopy(b.Block());
    const std::vector<unsigned char> pixels = Quadrants(20, 10);
    EXPECT_GT(UpdateExifBlock(block, pixels.data(), 20, 10, 0, true), 0);
    EXPECT_EQ(Value(Tags(block)->GetMainMap(), 40962), "64 pixels");
    std::free(block);
}

TEST_P(UpdateExifBlockHandMadeTest, ThumbnailFoundByItsMarkerWithoutDirectoryEntries)
{
    // No 513/514: the first start-of-image marker in the block starts the thumbnail.
    b.ifd1 = {b.ShortEntry(259, {6})};
    BlockBuilder bb = b;
    const std::string thumb = bb.thumbnail;
    bb.thumbnail.clear();
    // The thumbnail is added by hand behind the finished block, so the builder writes no entries
    // for it. The length field is then raised to take it in.
    std::string block = bb.Block() + thumb;
    block[0] = char(block.size() >> 8);
    block[1] = char(block.size());
    unsigned char* p = MallocCopy(block);
    // A second copy serves as the measure: updated without a thumbnail, it shows what the bytes in
    // front should look like when just the sizes change.
    unsigned char* sizesOnly = MallocCopy(block);
    const std::vector<unsigned char> pixels = Quadrants(20, 10);
    const int n = UpdateExifBlock(p, pixels.data(), 20, 10, 0, true);
    ASSERT_GT(n, 0);
    // The old 13 bytes go and n new ones come; the part in front keeps its length.
    EXPECT_EQ(BlockLength(p), block.size() - thumb.size() + size_t(n));
    // Everything before the thumbnail is kept, with the new sizes.
    EXPECT_EQ(UpdateExifBlock(sizesOnly, pixels.data(), 20, 10, 0, false), 0);
    // The comparison leaves out the two length bytes, which differ because one block has a new
    // thumbnail and the other the old one.
    EXPECT_EQ(std::memcmp(p + 2, sizesOnly + 2, block.size() - thumb.size() - 2), 0);
    EXPECT_EQ(std::memcmp(p + block.size() - thumb.size(), "\xff\xd8", 2), 0);
    std::free(sizesOnly);
    std::free(p);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, UpdateExifBlockHandMadeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "MM" : "II"; });
} // namespace
