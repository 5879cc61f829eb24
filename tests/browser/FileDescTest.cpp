/*
 * Checks how folder items and open pictures describe themselves: size, date, media and EXIF texts,
 * info tips, previews and sort order. Most tests list a scratch folder through ListFolder, look
 * items up by name with Get and compare their texts with fixed strings or with what identify,
 * exiftool and ImageMagick report. The order of calls matters: the loader service has to be
 * installed before the listing, because the listing already reads the headers, and EXIF text and
 * preview pixels are there only after MakeThumbnail. The fixture's tree is shared by its tests, so
 * a test that needs other files makes its own scratch folder.
 */
#include "FileDesc.h"
#include "BrowserTestSupport.h"
#include "DescriptION.h"
#include "EditorFileDesc.h"
#include "MemSrv.h"
#include "OracleTools.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "bitmap.h"
#include "dc.h"
#include "draw.h"
#include "gdiobj.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

using browsertest::Quote;
using browsertest::RunOk;

namespace
{

const char* const kConvert = "convert-im6.q16";

// The fixture tree, made once: pictures of five kinds, other files of the sizes the size texts
// turn on, a hidden file and a folder.
class FileDescTreeTest : public ::testing::Test
{
  protected:
    // The steps form one && chain, so the first that fails ends the work and leaves s_made false.
    // Their order counts: photo.jpg must exist before exiftool can tag it, and one.bin must be
    // written before touch sets its time, since a later write would change that time again.
    static void SetUpTestSuite()
    {
        s_dir = testenv::MakeScratchDir("tree");
        const std::string convert = std::string(kConvert) + " ";
        s_made =
            testenv::MissingTool({kConvert, "exiftool", "identify"}).empty() &&
            RunOk(convert + "-size 640x480 gradient:red-blue -density 300 -units PixelsPerInch " +
                  Quote(s_dir + "photo.jpg")) &&
            RunOk("exiftool -q -m -overwrite_original -Make=Canon '-Model=EOS 5D' -Software=Brovista "
                  "'-ModifyDate=2021:02:03 04:05:06' -ExposureTime=1/250 -FNumber=5.6 -ISO=200 "
                  "-ExposureCompensation=-0.7 -MeteringMode#=5 -EXIF:Flash#=25 -FocalLength=50 "
                  "'-ImageDescription=A test picture' '-Copyright=Brovista team' "
                  "'-DateTimeOriginal=2020:01:02 03:04:05' -Orientation#=1 " +
                  Quote(s_dir + "photo.jpg")) &&
            RunOk(convert + "-size 50x40 xc:green " + Quote(s_dir + "plain.png")) &&
            RunOk(convert + "-size 30x20 xc:blue -density 96 -units PixelsPerInch -type truecolor " +
                  Quote("BMP3:" + s_dir + "pic.bmp")) &&
            RunOk(
                convert +
                "-size 32x16 pattern:checkerboard -type bilevel -depth 1 -density 150 -units PixelsPerInch " +
                Quote(s_dir + "mono.tif")) &&
            testenv::WriteFile(s_dir + "notes.txt", "some text\n") &&
            testenv::WriteFile(s_dir + ".hidden", "dot") && testenv::WriteFile(s_dir + "zero.bin", "") &&
            testenv::WriteFile(s_dir + "one.bin", "1") &&
            testenv::WriteFile(s_dir + "b2047.bin", std::string(2047, 'x')) &&
            testenv::WriteFile(s_dir + "b2048.bin", std::string(2048, 'x')) &&
            mkdir((s_dir + "sub").c_str(), 0755) == 0 &&
            RunOk("touch -d '2021-03-04 05:06:07' " + Quote(s_dir + "one.bin"));
    }

    // The tools are checked before s_made, because a missing tool also leaves s_made false and
    // would otherwise look like a failure to build the tree. A fatal failure here keeps the test
    // body from running.
    void SetUp() override
    {
        REQUIRE_TOOLS(kConvert, "exiftool", "identify");
        ASSERT_TRUE(s_made) << "the fixture tree could not be made";
    }

    static std::string s_dir;
    static bool s_made;
};

std::string FileDescTreeTest::s_dir;
bool FileDescTreeTest::s_made = false;

std::string Text(const GString& text)
{
    return std::string(text.GetData(), size_t(text.GetLength()));
}

// getline gives no last empty line for text that ends in a line feed, so one is added to make a
// stray trailing line feed visible. "a\n" gives {"a", ""}, "a" gives {"a"} and empty text gives no
// lines at all.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    if (!text.empty() && text.back() == '\n')
        lines.emplace_back();
    return lines;
}

// Throws instead of returning null, so a missing item ends the test with its name in the message.
// The cast to a reference likewise throws std::bad_cast if the item is of another class.
FileDesc& Get(browsertest::DescMap& descs, const std::string& name)
{
    auto it = descs.find(name);
    if (it == descs.end())
        throw std::runtime_error("no item " + name);
    return dynamic_cast<FileDesc&>(*it->second);
}

} // namespace

// Sizes are rounded down to whole kilobytes, except that a file with any content shows at least 1
// KB: 1 and 2047 bytes both give "1 KB", 2048 gives "2 KB", and only the empty file gives "0 KB".
TEST_F(FileDescTreeTest, SizeTextsCountWholeKilobytesAndFoldersHaveNone)
{
    browsertest::ScopedLoaderSrv loader;
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    const struct
    {
        const char* name;
        const char* size;
        uint64_t bytes;
    } cases[] = {{"zero.bin", "0 KB", 0},
                 {"one.bin", "1 KB", 1},
                 {"b2047.bin", "1 KB", 2047},
                 {"b2048.bin", "2 KB", 2048}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileDesc& d = Get(descs, c.name);
        EXPECT_EQ(Text(d.GetSizeText()), c.size);
        EXPECT_EQ(d.GetFileSize(), c.bytes);
        EXPECT_FALSE(d.IsPicture());
        EXPECT_FALSE(d.IsFolder());
        EXPECT_EQ(Text(d.GetMediaText()), "");
        // Name and size only.
        EXPECT_EQ(Lines(Text(d.GetInfoTip())), (std::vector<std::string>{c.name, c.size}));
    }
    FileDesc& sub = Get(descs, "sub");
    EXPECT_TRUE(sub.IsFolder());
    EXPECT_EQ(Text(sub.GetSizeText()), "");
    // A folder's empty size text must not leave an empty line behind, so the tip is the bare name
    // without a line feed.
    EXPECT_EQ(Text(sub.GetInfoTip()), "sub");
    // 5 << 40 bytes divided by 1024 is 5 * 2^30 = 5368709120, which is more than 32 bits hold, so
    // the kilobyte count has to stay 64 bits wide. The operand is widened before the shift for the
    // same reason.
    EXPECT_EQ(FileDesc::SizeText(uint64_t(5) << 40).GetData(), std::string("5368709120 KB"));
}

// Each row sets every flag, so a kind that wrongly turns on a second flag fails too. The path
// comparison relies on s_dir ending with its separator, as the name is appended directly.
TEST_F(FileDescTreeTest, KindsOfItemsAreToldApart)
{
    browsertest::ScopedLoaderSrv loader;
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    const struct
    {
        const char* name;
        bool picture, jpeg, folder, hidden;
    } cases[] = {
        {"photo.jpg", true, true, false, false},   {"plain.png", true, false, false, false},
        {"pic.bmp", true, false, false, false},    {"mono.tif", true, false, false, false},
        {"notes.txt", false, false, false, false}, {".hidden", false, false, false, true},
        {"sub", false, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileDesc& d = Get(descs, c.name);
        EXPECT_TRUE(d.IsInfoRead());
        EXPECT_EQ(d.IsPicture(), c.picture);
        EXPECT_EQ(d.IsJpeg(), c.jpeg);
        EXPECT_EQ(d.IsFolder(), c.folder);
        EXPECT_EQ(d.IsHidden(), c.hidden);
        EXPECT_EQ(Text(d.GetPath()), s_dir + c.name);
        EXPECT_FALSE(Text(d.GetTypeText()).empty());
    }
}

// The media text is width x height x colours, a space, then the loader's format description. The
// table's format also picks the kind of check: 18 takes the colour part from the header, 0
// compares only the beginning of the text, and the others compare the format and the whole text.
TEST_F(FileDescTreeTest, MediaTextsGiveSizeColoursAndFormat)
{
    browsertest::ScopedLoaderSrv loader;
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    LoaderSrv& srv = loader.Get();
    const struct
    {
        const char* name;
        const char* media;
        GImageFormat format;
    } cases[] = {{"photo.jpg", "640x480x16M ", 5},
                 {"plain.png", "50x40x", 0},
                 {"pic.bmp", "30x20x16M ", 1},
                 {"mono.tif", "32x16x", 18}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileDesc& d = Get(descs, c.name);
        const GString description = srv.GetFormatDescription(d.GetHeader()->format);
        EXPECT_FALSE(description.IsEmpty());
        if (c.format == 18)
        {
            // The TIFF header reader reports the depth it decodes a one-sample picture to.
            EXPECT_EQ(Text(d.GetMediaText()), c.media +
                                                  Text(FileDescBase::ColorText(d.GetHeader()->bitsPerPixel)) +
                                                  " " + Text(description));
        }
        else if (c.format != 0)
        {
            EXPECT_EQ(d.GetHeader()->format, c.format);
            EXPECT_EQ(Text(d.GetMediaText()), c.media + Text(description));
        }
        else
            EXPECT_EQ(Text(d.GetMediaText()).rfind(c.media, 0), 0u) << Text(d.GetMediaText());
        EXPECT_EQ(Text(d.GetFormatDescription()), Text(description));
    }
}

// Compares the resolution in the tip with identify's answer in dots per inch. A tolerance of
// 0.0051 covers rounding to two decimals, which is off by at most 0.005. The BMP needs 0.5: 96 dpi
// is about 3779.5 dots per metre, which the file can hold only as a whole number, and the reader
// then drops the fraction of the inch value as well.
TEST_F(FileDescTreeTest, TheDpiLineShowsTheResolutionIdentifyReports)
{
    browsertest::ScopedLoaderSrv loader;
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    // The BMP reader keeps whole dots per inch of the file's dots per metre.
    const std::pair<const char*, double> cases[] = {
        {"photo.jpg", 0.0051}, {"mono.tif", 0.0051}, {"pic.bmp", 0.5}, {"plain.png", 0.0051}};
    for (const auto& [name, tolerance] : cases)
    {
        SCOPED_TRACE(name);
        int status = 0;
        std::istringstream report(testenv::RunCommand(
            "identify -units PixelsPerInch -format '%x %y' " + Quote(s_dir + name), &status));
        ASSERT_EQ(status, 0);
        double x = 0, y = 0;
        report >> x >> y;
        const std::vector<std::string> lines = Lines(Text(Get(descs, name).GetInfoTip()));
        std::string dpiLine;
        // The tip has no fixed line number for the resolution, so the line is found by its ending.
        // The length test comes first because size() - 4 would wrap around for a shorter line and
        // compare would throw.
        for (const std::string& line : lines)
            if (line.size() > 4 && line.compare(line.size() - 4, 4, " dpi") == 0)
                dpiLine = line;
        // identify calls a picture without resolution 72 dpi (PNG) or 0; the program shows none.
        const Thumbnail* header = Get(descs, name).GetHeader();
        // A header resolution of zero means unknown: the tip must then have no such line at all,
        // rather than one with zeros or with a default value.
        if (header->horizontalResolution == 0)
        {
            EXPECT_EQ(dpiLine, "");
            EXPECT_TRUE(x == 0 || x == 72) << x;
            continue;
        }
        double shownX = 0, shownY = 0;
        // Both numbers must be read, so an empty dpiLine fails here and the comparisons below
        // never see the initial zeros.
        ASSERT_EQ(std::sscanf(dpiLine.c_str(), "%lf; %lf dpi", &shownX, &shownY), 2) << dpiLine;
        EXPECT_NEAR(shownX, x, tolerance);
        EXPECT_NEAR(shownY, y, tolerance);
        // Two decimals each.
        EXPECT_EQ(dpiLine.find('.'), dpiLine.find(';') - 3);
    }
}

TEST_F(FileDescTreeTest, TheInfoTipsExifLinesAreThoseExiftoolReportsInTagOrder)
{
    browsertest::ScopedLoaderSrv loader;
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    FileDesc& photo = Get(descs, "photo.jpg");
    // Listing reads only the header. The EXIF text stays empty until MakeThumbnail has run, which
    // is why the preview is made before anything else is compared.
    EXPECT_EQ(Text(photo.GetExifText()), "");
    ASSERT_TRUE(photo.MakeThumbnail(84, 68));

    // What exiftool finds in the file: tag number, name and plain value.
    int status = 0;
    // -H puts the tag number in hex before each name and -n prints plain values instead of words,
    // so the lines can be matched by number and compared as numbers.
    const std::string report =
        testenv::RunCommand("exiftool -s -H -n -EXIF:all " + Quote(s_dir + "photo.jpg"), &status);
    ASSERT_EQ(status, 0);
    std::map<int, std::string> oracle;
    for (const std::string& line : Lines(report))
    {
        unsigned tag = 0;
        char name[128] = {};
        int offset = 0;
        // %n does not count as a conversion, so two conversions are a full match. It is reached
        // only after the colon has matched; otherwise offset keeps its 0 and the line is skipped.
        // When set, it is the index at which the value begins, so values with spaces stay whole.
        if (std::sscanf(line.c_str(), " 0x%x %127s : %n", &tag, name, &offset) >= 2 && offset > 0)
            oracle[int(tag)] = line.substr(size_t(offset));
    }
    // The tags the tip shows, by number, with the names the program's EXIF reader gives them.
    const std::vector<std::pair<int, std::string>> shown = {{270, "ImageDescription"},
                                                            {271, "Make"},
                                                            {272, "Model"},
                                                            {305, "Software/Firmware"},
                                                            {306, "Date/Time Taken"},
                                                            {315, "Artist"},
                                                            {33432, "Copyright"},
                                                            {33434, "ExposureTime"},
                                                            {33437, "FNumber"},
                                                            {34855, "ISOSpeedRatings"},
                                                            {37380, "ExposureBiasValue"},
                                                            {37383, "MeteringMode"},
                                                            {37385, "Flash"},
                                                            {37386, "FocalLength"}};
    std::vector<std::string> expectedNames;
    std::vector<int> expectedTags;
    // Walking the list in ascending tag order also fixes the order in which the lines are
    // expected. The count test stands first because operator[] would add an empty entry for a tag
    // that exiftool did not report.
    for (const auto& [tag, name] : shown)
        if (oracle.count(tag) && !oracle[tag].empty())
        {
            expectedTags.push_back(tag);
            expectedNames.push_back(name);
        }
    ASSERT_EQ(expectedTags.size(), 13u) << report; // every tag written but the artist

    const std::vector<std::string> lines = Lines(Text(photo.GetExifText()));
    // The leading line feed yields one empty line before the tags, hence the + 1. A trailing line
    // feed would add another through Lines and fail here.
    ASSERT_EQ(lines.size(), expectedTags.size() + 1);
    EXPECT_EQ(lines[0], ""); // the text begins with a line feed
    for (size_t i = 0; i < expectedTags.size(); ++i)
    {
        const std::string& line = lines[i + 1];
        SCOPED_TRACE(line);
        const size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos);
        EXPECT_EQ(line.substr(0, colon), expectedNames[i]);
        const std::string value = line.substr(colon + 2);
        // Values are matched by tag number, not by label: the line called "Date/Time Taken" is tag
        // 306, which the fixture sets through ModifyDate to 2021:02:03 04:05:06, not the
        // DateTimeOriginal of 2020.
        const std::string& plain = oracle[expectedTags[i]];
        const int tag = expectedTags[i];
        if (tag == 37383 || tag == 37385 || tag == 34855)
            EXPECT_FALSE(value.empty()); // shown as words, not numbers
        else if (tag >= 33434)
        {
            // Numbers: the shown value (a fraction, or with a unit after it) is exiftool's.
            double shownValue = 0;
            int num = 0, den = 0;
            // A value such as "1/250" gives two numbers and becomes 0.004. For "5.6" the scan
            // stops at the point with only one number read, so atof takes over, and atof ignores a
            // unit that follows the number. The test of den avoids a division by zero.
            if (std::sscanf(value.c_str(), "%d/%d", &num, &den) == 2 && den != 0)
                shownValue = double(num) / den;
            else
                shownValue = std::atof(value.c_str());
            EXPECT_NEAR(shownValue, std::atof(plain.c_str()), 1e-3);
        }
        else
            EXPECT_EQ(value, plain);
    }

    // In the tip: after the other lines, an empty line, then the EXIF lines.
    const std::string tip = Text(photo.GetInfoTip());
    EXPECT_NE(tip.find("\n\n" + expectedNames[0] + ": "), std::string::npos);
    // The EXIF text has to be the very end of the tip, so anything added to the tip later belongs
    // before it.
    EXPECT_EQ(tip.substr(tip.size() - photo.GetExifText().GetLength()), Text(photo.GetExifText()));
    EXPECT_EQ(Lines(tip)[0], "photo.jpg");
}

// one.bin was given the time 05:06:07 on 2021-03-04. The checks look for fragments, not a whole
// string, so they hold for different date orders, and "21" matches a year of two or four digits.
TEST_F(FileDescTreeTest, TheDateTextHasNoSecondsAndFollowsTheFileTime)
{
    browsertest::ScopedLoaderSrv loader;
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    FileDesc& one = Get(descs, "one.bin");
    const std::string date = Text(one.GetDateText());
    EXPECT_NE(date.find("05:06"), std::string::npos) << date;
    EXPECT_EQ(date.find("05:06:07"), std::string::npos) << date;
    EXPECT_NE(date.find("21"), std::string::npos) << date;
    // zero.bin keeps the time at which the tree was made, which is later than the 2021 time set on
    // one.bin.
    EXPECT_GT(Get(descs, "zero.bin").GetLastWriteTime(), one.GetLastWriteTime());
    // A zeroed file time stands for no date and gives empty text, not the first day that FILETIME
    // can express.
    EXPECT_EQ(Text(FileDesc::DateText(FILETIME{})), "");
}

// Builds the item by hand instead of through ListFolder, so that the file can be deleted between
// making the item and ReadInfo. Reading must then leave an empty date, zero size and no picture,
// without throwing.
TEST_F(FileDescTreeTest, AFileThatVanishedBeforeReadingKeepsZeroValues)
{
    browsertest::ScopedLoaderSrv loader;
    const std::string dir = testenv::MakeScratchDir("vanish");
    ASSERT_TRUE(testenv::WriteFile(dir + "gone.jpg", testenv::ReadFile(s_dir + "photo.jpg")));
    // The item is made while the file is there, read after it went.
    IShellFolder* desktop = nullptr;
    ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    // Each byte becomes one UTF-16 unit, which is right for a path of ASCII characters.
    // ParseDisplayName takes a non-const pointer, so the text needs a writable buffer.
    std::u16string wide(dir.begin(), dir.end());
    PIDLIST_RELATIVE folder = nullptr;
    ASSERT_EQ(desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &folder, nullptr), S_OK);
    PITEMID_CHILD item = win32::shell::MakeItem(win32::shell::ItemKind::Entry, 0, "gone.jpg");
    ASSERT_EQ(unlink((dir + "gone.jpg").c_str()), 0);
    FileDesc d(nullptr, folder, item);
    // Both lists and the desktop folder are released before ReadInfo, so d must not depend on the
    // caller's lists once it is constructed.
    ILFree(item);
    ILFree(folder);
    desktop->Release();
    d.SetName("gone.jpg");
    d.ReadInfo();
    EXPECT_EQ(Text(d.GetDateText()), "");
    // The text is "0 KB" and not empty, because an item that could not be read still counts as a
    // file; only folders show no size.
    EXPECT_EQ(Text(d.GetSizeText()), "0 KB");
    EXPECT_FALSE(d.IsFolder());
    EXPECT_FALSE(d.IsPicture());
    EXPECT_FALSE(d.MakeThumbnail(84, 68));
}

// Lists the same folder twice. The descript.ion file is there both times, but without an installed
// store the description stays empty, so the item does not read that file by itself.
TEST_F(FileDescTreeTest, DescriptionsComeFromTheProgramsStore)
{
    browsertest::ScopedLoaderSrv loader;
    const std::string dir = testenv::MakeScratchDir("described");
    ASSERT_TRUE(testenv::WriteFile(dir + "a.jpg", testenv::ReadFile(s_dir + "photo.jpg")));
    ASSERT_TRUE(testenv::WriteFile(dir + "descript.ion", "a.jpg Holiday at the sea\r\n"));
    browsertest::DescMap withoutStore = browsertest::ListFolder(dir, NewFileDesc);
    EXPECT_EQ(Text(Get(withoutStore, "a.jpg").GetDescription()), "");
    DescriptION store;
    DescriptION::SetInstance(&store);
    browsertest::DescMap descs = browsertest::ListFolder(dir, NewFileDesc);
    // The store is needed only during the listing: the description is still there afterwards, so
    // the item holds it. The pointer is cleared because store is a local object.
    DescriptION::SetInstance(nullptr);
    FileDesc& a = Get(descs, "a.jpg");
    EXPECT_EQ(Text(a.GetDescription()), "Holiday at the sea");
    const std::vector<std::string> lines = Lines(Text(a.GetInfoTip()));
    // The five lines are name, size, media text, resolution and description. There are no EXIF
    // lines, although the file is a copy of the tagged photo, because no preview was made.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "a.jpg");
    EXPECT_EQ(lines[2].rfind("640x480x16M ", 0), 0u);
    EXPECT_EQ(lines[3], "300.00; 300.00 dpi");
    EXPECT_EQ(lines[4], "Holiday at the sea");
}

// No loader is installed here. The size still comes through, as it does not need the loader, but
// even a real JPEG is then no picture and gets no preview.
TEST_F(FileDescTreeTest, WithoutTheLoaderServiceNoHeaderIsRead)
{
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    FileDesc& photo = Get(descs, "photo.jpg");
    EXPECT_FALSE(photo.IsPicture());
    EXPECT_EQ(Text(photo.GetSizeText()), Text(FileDesc::SizeText(photo.GetFileSize())));
    EXPECT_FALSE(photo.MakeThumbnail(84, 68));
}

namespace
{

// The mean absolute difference of the colour channels between the preview and a PPM of the same size.
double MeanDifference(const FileDescBase& d, int stride, const std::string& ppm)
{
    // A PPM that cannot be parsed, such as the empty output of a failed command, or one of another
    // size gives 1e9. That is far above any limit, so the caller's comparison fails without
    // reading pixels that do not match.
    int w = 0, h = 0, max = 0, offset = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &offset) != 3 || w != d.GetThumbnailWidth() ||
        h != d.GetThumbnailHeight())
        return 1e9;
    // %n leaves offset just behind the maximum value; exactly one whitespace byte separates the
    // header from the pixels, hence the + 1.
    const auto* rgb = reinterpret_cast<const unsigned char*>(ppm.data() + offset + 1);
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // stride counts pixels, not bytes, and is the width of the box, while the PPM rows are
            // packed. For a preview 50 wide in a box of 84, pixel (3, 2) is at byte 4 * (2 * 84 +
            // 3) = 684 here and at 3 * (2 * 50 + 3) = 309 in the PPM.
            const unsigned char* p = d.GetThumbnailPixels() + 4 * (y * stride + x);
            const unsigned char* q = rgb + 3 * (y * w + x);
            // The preview stores blue, green, red and an unused byte, the PPM red, green, blue, so
            // the outer channels are compared crosswise.
            sum += std::abs(p[2] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[0] - q[2]);
        }
    return sum / (3.0 * w * h);
}

} // namespace

TEST_F(FileDescTreeTest, ThumbnailsFitTheBoxAndLookLikeImageMagicksOnes)
{
    browsertest::ScopedLoaderSrv loader;
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    for (const char* name : {"photo.jpg", "plain.png", "pic.bmp", "mono.tif"})
    {
        SCOPED_TRACE(name);
        FileDesc& d = Get(descs, name);
        const GString mediaBefore = d.GetMediaText();
        ASSERT_TRUE(d.MakeThumbnail(84, 68));
        EXPECT_FALSE(d.MakeThumbnail(84, 68)); // made once
        ASSERT_NE(d.GetThumbnailPixels(), nullptr);
        EXPECT_LE(d.GetThumbnailWidth(), 84);
        EXPECT_LE(d.GetThumbnailHeight(), 68);
        // A preview must touch the box on at least one side, or else have the picture's own size:
        // a small picture such as the 50x40 one need not be enlarged.
        EXPECT_TRUE(d.GetThumbnailWidth() == 84 || d.GetThumbnailHeight() == 68 ||
                    (d.GetThumbnailWidth() == d.GetHeader()->width &&
                     d.GetThumbnailHeight() == d.GetHeader()->height));
        // Making the preview reads the file again, and the media text must come out of that
        // unchanged.
        EXPECT_EQ(Text(d.GetMediaText()), Text(mediaBefore));
        const std::string size =
            std::to_string(d.GetThumbnailWidth()) + "x" + std::to_string(d.GetThumbnailHeight());
        // The "!" makes ImageMagick use exactly this size. Without it the aspect ratio could round
        // a side to another pixel count and MeanDifference would return 1e9.
        const std::string ppm = testenv::RunCommand(std::string(kConvert) + " " + Quote(s_dir + name) +
                                                    " -thumbnail " + size + "! -depth 8 ppm:-");
        EXPECT_LT(MeanDifference(d, 84, ppm), 6.0);
    }
    // Not pictures: nothing to make.
    EXPECT_FALSE(Get(descs, "notes.txt").MakeThumbnail(84, 68));
    EXPECT_FALSE(Get(descs, "sub").MakeThumbnail(84, 68));
}

namespace
{

// A memory DC over a white 32-bit bitmap whose pixels the test reads.
class Canvas
{
  public:
    Canvas(int width, int height) : m_width(width)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the bitmap top-down, so row 0 is the top one and At can index
        // the bits directly by y.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        // The fill is a middle grey, so both the black and the white lines of a frame stand out
        // from untouched pixels.
        for (int i = 0; i < width * height; ++i)
            m_bits[i] = 0x00808080;
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Canvas()
    {
        // The old bitmap goes back first, because a bitmap cannot be deleted while it is selected
        // into a DC.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    HDC Dc() const { return m_dc; }
    // The top byte is masked off, since GDI does not give it a defined value; what remains is
    // 0xRRGGBB. The coordinates are not checked, so they must lie within the canvas.
    uint32_t At(int x, int y) const { return m_bits[y * m_width + x] & 0xFFFFFF; }

  private:
    int m_width;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    HDC m_dc;
    uint32_t* m_bits;
};

} // namespace

TEST_F(FileDescTreeTest, TheThumbnailIsDrawnCentredAndFramed)
{
    browsertest::ScopedLoaderSrv loader;
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    FileDesc& d = Get(descs, "photo.jpg");
    Canvas canvas(120, 120);
    EXPECT_FALSE(d.DrawThumbnail(10, 10, 102, 98, false, true, canvas.Dc())); // nothing made yet
    ASSERT_TRUE(d.MakeThumbnail(84, 68));
    const int tw = d.GetThumbnailWidth();
    const int th = d.GetThumbnailHeight();
    // 640x480 in a box of 84x68 is limited by the width: 480 * 84 / 640 = 63. The positions below
    // build on these two sizes.
    ASSERT_EQ(tw, 84);
    ASSERT_EQ(th, 63);
    ASSERT_TRUE(d.DrawThumbnail(10, 10, 102, 98, false, true, canvas.Dc()));
    // The preview is centred across the full width but only in the height left below the text
    // strip: x = 10 + (92 - 84) / 2 = 14 and y = 22 + (98 - 22 - 63) / 2 = 28, rounded down.
    const int x = 10 + (92 - tw) / 2;
    const int top = 22;
    const int y = top + (98 - top - th) / 2;
    // The preview's first pixel, then the frame: dark above and left, light below and right.
    const unsigned char* first = d.GetThumbnailPixels();
    EXPECT_EQ(canvas.At(x, y), uint32_t(first[0] | first[1] << 8 | first[2] << 16));
    EXPECT_EQ(canvas.At(x - 1, y + 5), 0x000000u);
    EXPECT_EQ(canvas.At(x + 5, y - 1), 0x000000u);
    EXPECT_EQ(canvas.At(x + tw, y + 5), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(x + 5, y + th), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(x - 2, y + 5), 0x808080u); // nothing outside the frame
    // The strip's text is drawn into the 11 rows above the free area.
    int inked = 0;
    for (int sy = 11; sy < 22; ++sy)
        for (int sx = 11; sx < 101; ++sx)
            inked += canvas.At(sx, sy) != 0x808080u;
    EXPECT_GT(inked, 10);
    // Row 10 is the first row of the rectangle, just above the strip, and must stay untouched over
    // the whole canvas width.
    int outside = 0;
    for (int sx = 0; sx < 120; ++sx)
        outside += canvas.At(sx, 10) != 0x808080u;
    EXPECT_EQ(outside, 0);
}

namespace
{

// A loader service whose header reads succeed and whose previews all fail.
class FailingPreviews : public LoaderService
{
  public:
    bool LoadMask(const GFileName&, BV::Picture*) override { return false; }
    bool SaveMask(const GFileName&, BV::Picture*) override { return false; }
    bool ReadImageInfo(const GFileName&, Thumbnail& record, bool preview, const GPoint&,
                       unsigned char*) override
    {
        // The record is wiped even when the preview then fails, so the header survives such a call
        // only if the caller keeps or restores the values it had.
        record.Clear();
        if (preview)
            return false;
        record.width = 640;
        record.height = 480;
        record.bitsPerPixel = 24;
        record.format = 5;
        return true;
    }
    unsigned char Load(const GFileName&, BV::Picture*&, unsigned char, bool, bool, const GParamSet*) override
    {
        return 3;
    }
    unsigned char LoadFromStream(GStream&, GImageFormat, BV::Picture*&) override { return 3; }
};

} // namespace

TEST_F(FileDescTreeTest, APreviewThatCannotBeDecodedKeepsTheHeader)
{
    FailingPreviews failing;
    Core::SetLoaderSrv(&failing);
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    FileDesc& d = Get(descs, "notes.txt");
    // A text file becomes a picture here because the loader accepts it: the loader's answer
    // decides, not the file's name.
    ASSERT_TRUE(d.IsPicture());
    // True means that an attempt was made, not that there are pixels. GetThumbnailPixels tells
    // whether it worked, and the second call returns false because the attempt is remembered.
    EXPECT_TRUE(d.MakeThumbnail(84, 68)); // tried
    EXPECT_EQ(d.GetHeader()->width, 640);
    EXPECT_EQ(Text(d.GetMediaText()), "640x480x16M ");
    EXPECT_EQ(d.GetThumbnailPixels(), nullptr);
    Canvas canvas(100, 100);
    EXPECT_FALSE(d.DrawThumbnail(0, 0, 100, 100, false, true, canvas.Dc())); // the icon is drawn instead
    EXPECT_FALSE(d.MakeThumbnail(84, 68));                                   // not tried again on every pass
    // The service must not keep pointing at failing, which ends with this function.
    Core::SetLoaderSrv(nullptr);
}

// ---- Sorting

namespace
{

// Makes an item with a chosen name and picture size without any file, which is enough for Compare.
// The caller owns the result.
std::unique_ptr<EditorFileDesc> Open(const char* name, int width, int height)
{
    auto d = std::make_unique<EditorFileDesc>(nullptr);
    d->SetName(name);
    d->SetPictureSize(width, height);
    d->ReadInfo();
    return d;
}

} // namespace

TEST_F(FileDescTreeTest, ComparingPutsDotDotFirstAndFoldersBeforeFilesAscending)
{
    browsertest::ScopedLoaderSrv loader;
    browsertest::DescMap descs = browsertest::ListFolder(s_dir, NewFileDesc);
    FileDesc& sub = Get(descs, "sub");
    FileDesc& photo = Get(descs, "photo.jpg");
    FileDesc& zero = Get(descs, "zero.bin");
    FileDesc& b2048 = Get(descs, "b2048.bin");
    auto dotdot = Open("..", 0, 0);
    // The loop counts through the criteria as integers, so it covers those from scrNone to scrDesc
    // by value. The two rules on kind must hold under each of them: ".." comes first in both
    // directions, while folders come before files ascending and after them descending.
    for (int c = scrNone; c <= scrDesc; ++c)
    {
        const auto criterion = GFileSortCriterion(c);
        SCOPED_TRACE(c);
        for (bool descending : {false, true})
        {
            EXPECT_EQ(dotdot->Compare(sub, criterion, descending), -1);
            EXPECT_EQ(sub.Compare(photo, criterion, descending), descending ? 1 : -1);
            EXPECT_EQ(photo.Compare(sub, criterion, descending), descending ? -1 : 1);
        }
    }
    // By criterion between two files, each way.
    EXPECT_EQ(zero.Compare(b2048, scrNone, false), 0);
    EXPECT_EQ(zero.Compare(b2048, scrFileSize, false), -1);
    EXPECT_EQ(zero.Compare(b2048, scrFileSize, true), 1);
    EXPECT_EQ(b2048.Compare(zero, scrName, false), -1); // "b2048.bin" before "zero.bin"
    EXPECT_EQ(photo.Compare(photo, scrName, false), 0);
    // A file that is no picture takes part with picture values of 0 instead of being refused, so
    // it sorts before real pictures when ascending.
    EXPECT_EQ(zero.Compare(photo, scrImgWidth, false), -1); // 0 against 640
    EXPECT_EQ(photo.Compare(zero, scrImgBPP, false), 1);
    // Names compare without regard to ASCII case, a prefix first.
    auto upper = Open("ABC", 0, 0);
    auto lower = Open("abc", 0, 0);
    auto longer = Open("abcd", 0, 0);
    EXPECT_EQ(upper->Compare(*lower, scrName, false), 0);
    EXPECT_EQ(lower->Compare(*longer, scrName, false), -1);
    // Ascending, "abcd" comes after "ABC" because the shorter name is a prefix; descending turns
    // that round to -1.
    EXPECT_EQ(longer->Compare(*upper, scrName, true), -1);
}

TEST(FileDescCompareTest, PictureValuesCompareOnlyWithinOneClassAndSizesIn64Bits)
{
    auto big = Open("big", 50000, 50000);
    auto wide = Open("wide", 60000, 1);
    // 50000 x 50000 does not fit 32 bits.
    EXPECT_EQ(big->Compare(*wide, scrImgSize, false), 1);
    EXPECT_EQ(wide->Compare(*big, scrImgSize, false), -1);
    EXPECT_EQ(wide->Compare(*big, scrImgWidth, false), 1);
    EXPECT_EQ(wide->Compare(*big, scrImgHeigth, true), 1);
    EXPECT_EQ(big->Compare(*wide, scrImgBPP, false), 0);

    // An open picture and a file on disk are equal under the picture values.
    const std::string dir = testenv::MakeScratchDir("cmp");
    ASSERT_TRUE(testenv::WriteFile(dir + "f.bin", "12345"));
    browsertest::DescMap descs = browsertest::ListFolder(dir, NewFileDesc);
    // A reference to the base class, since Compare has to work between the two classes. The zeros
    // below hold in both directions; a value for one side only would make the order depend on
    // which item is asked.
    FileDescBase& file = *descs.at("f.bin");
    for (GFileSortCriterion c : {scrImgWidth, scrImgHeigth, scrImgSize, scrImgBPP})
    {
        EXPECT_EQ(big->Compare(file, c, false), 0);
        EXPECT_EQ(file.Compare(*big, c, true), 0);
    }
    EXPECT_EQ(file.Compare(*big, scrFileSize, false), 1); // 5 bytes against none
}

// ---- Open pictures

TEST(EditorFileDescTest, DescribesAnOpenPicture)
{
    MemSrv memory;
    PixMapARGB32::SetMemSrv(&memory);
    PixChannel::SetMemSrv(&memory);
    EditorFileDesc d(nullptr);
    d.SetName("Untitled 1");
    EXPECT_EQ(Text(d.GetInfoTip()), "Untitled 1");
    d.ReadInfo();
    EXPECT_TRUE(d.IsPicture());
    EXPECT_FALSE(d.IsFolder());
    EXPECT_FALSE(d.IsJpeg());
    EXPECT_EQ(Text(d.GetSizeText()), "");
    EXPECT_EQ(Text(d.GetDateText()), "");
    EXPECT_EQ(Text(d.GetMediaText()), ""); // before the picture is set
    EXPECT_EQ(Text(d.GetInfoTip()), "Untitled 1\n [ Geöffnet ]");

    BV::Picture picture(GPoint(320, 200));
    // The two resolutions differ, so that swapped axes would show in the tip.
    picture.SetResolution(150, 75);
    d.SetPicture(&picture);
    d.SetPictureSize(320, 200);
    // Unlike the text of a file on disk, this one ends after the colours, with no space and no
    // format description.
    EXPECT_EQ(Text(d.GetMediaText()), "320x200x16M");
    EXPECT_EQ(Text(d.GetInfoTip()), "Untitled 1\n [ Geöffnet ]\n320x200x16M\n150.00; 75.00 dpi");

    // For an open picture this only provides the bitmap; the pixels come from the caller. Rows are
    // as wide as the box, here 40, so the first 40 * 25 values fill exactly the top 25 rows.
    EXPECT_TRUE(d.MakeThumbnail(40, 30));
    EXPECT_FALSE(d.MakeThumbnail(40, 30));
    ASSERT_NE(d.GetThumbnailPixels(), nullptr);
    // The owner renders into the bitmap and says how much of it it used.
    for (int i = 0; i < 40 * 25; ++i)
        reinterpret_cast<uint32_t*>(d.GetThumbnailPixels())[i] = 0x00336699;
    d.SetThumbnailSize(40, 25);
    Canvas canvas(60, 60);
    ASSERT_TRUE(d.DrawThumbnail(0, 0, 60, 60, true, false, canvas.Dc()));
    // With these flags no strip is kept free above the preview, so it is centred in the whole
    // square: x = (60 - 40) / 2 = 10 and y = (60 - 25) / 2 = 17. The point tested is one row
    // further down, and the column to its left is the dark frame.
    EXPECT_EQ(canvas.At(10, 17 + 1), 0x336699u);
    EXPECT_EQ(canvas.At(9, 18), 0x000000u);
    PixMapARGB32::SetMemSrv(nullptr);
    PixChannel::SetMemSrv(nullptr);
}

// Known depths give the number of colours, 2 to the power of the bits, shortened from 15 bits on;
// 32 bits counts as 24. Depths outside the list, such as 0 and 48, give "?" rather than a computed
// number.
TEST(FileDescColorTextTest, EveryDepthHasItsText)
{
    const std::pair<int, const char*> cases[] = {{1, "2"},    {2, "4"},    {4, "16"},   {8, "256"},
                                                 {15, "32k"}, {16, "64k"}, {24, "16M"}, {32, "16M"},
                                                 {0, "?"},    {48, "?"}};
    for (const auto& [bits, text] : cases)
        EXPECT_EQ(Text(FileDescBase::ColorText(bits)), text) << bits;
}
