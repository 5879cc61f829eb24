// The skin set the build draws: every file is there, every name the program asks for is in its
// file's section, every piece lies inside its sheet, and the sheets keep 1-pixel edges crisp.
#include "Png.h"
#include "SkinSetSupport.h"
#include "TestEnv.h"
#include "raster/Surface.h"
#include "windows.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <jpeglib.h>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace skinset;

// The value syntaxes: "%d" takes blanks and a sign before its digits, every other character of
// the pattern must stand as written. Returns the numbers read before the text stops matching.
std::vector<int> ReadPattern(const std::string& text, const std::string& pattern)
{
    std::vector<int> out;
    // Position in the text; p is the position in the pattern. For "(1 ,2,3,4)" the first number is
    // read, then the pattern's comma meets a blank, so only {1} comes back.
    size_t t = 0;
    for (size_t p = 0; p < pattern.size(); ++p)
    {
        if (pattern.compare(p, 2, "%d") == 0)
        {
            size_t s = t;
            while (s < text.size() && text[s] == ' ')
                ++s;
            size_t digits = s;
            if (digits < text.size() && (text[digits] == '-' || text[digits] == '+'))
                ++digits;
            size_t end = digits;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            // Blanks or a sign without a digit are no number. The numbers read so far are still
            // returned, and the caller judges the text by how many there are.
            if (end == digits)
                return out;
            out.push_back(std::stoi(text.substr(s, end - s)));
            t = end;
            // The loop's own increment steps over the '%', this one over the 'd'.
            ++p;
        }
        else if (t < text.size() && text[t] == pattern[p])
            ++t;
        else
            return out;
    }
    return out;
}

// Half-open: r and b are one past the last pixel, so the width is r - l and a box may end exactly
// at the sheet's size.
struct Box
{
    int l, t, r, b;
};

// The rectangles an entry cuts, or nothing when its text is not valid for its section.
std::vector<Box> Cuts(const std::string& section, const std::string& text)
{
    if (section == "Snippets")
    {
        const auto n = ReadPattern(text, "(%d,%d,%d,%d)");
        // All four numbers are needed and the box must have an area: "(3,2,3,4)" has equal left
        // and right edges and is refused.
        if (n.size() != 4 || n[0] >= n[2] || n[1] >= n[3])
            return {};
        return {{n[0], n[1], n[2], n[3]}};
    }
    const bool button = section == "ButtonPhases";
    const auto n =
        ReadPattern(text, button ? "(%d,%d):(%d,%d)(%d,%d)(%d,%d)(%d,%d)(%d,%d)" : "(%d,%d):(%d,%d)(%d,%d)");
    // A button has five states and a border piece two. That many boxes come back for every valid
    // text, even when it lists fewer positions.
    const size_t positions = button ? 5 : 2;
    // The size and at least one position must be there, and an odd count means a position broke
    // off halfway. "(8,8):(0,0)(8" yields five numbers and is refused.
    if (n.size() < 4 || n.size() % 2 || n[0] <= 0 || n[1] <= 0)
        return {};
    std::vector<Box> out;
    for (size_t i = 0; i < positions; ++i)
    {
        // The size takes numbers 0 and 1, so position i stands at 2 + 2i and 3 + 2i. A position
        // the text leaves out falls back to 0,0: "(8,8):(40,0)" cuts 40,0 to 48,8 for state 0 and
        // 0,0 to 8,8 for the other four.
        const int x = 2 + 2 * i < n.size() ? n[2 + 2 * i] : 0, y = 3 + 2 * i < n.size() ? n[3 + 2 * i] : 0;
        out.push_back({x, y, x + n[0], y + n[1]});
    }
    return out;
}

// What the quality checks need from a sheet's header. The defaults are the failing answers
// (progressive, subsampled, coarsest quantisation), so a sheet that was not read cannot pass for a
// good one.
struct JpegFacts
{
    bool ok = false;
    int width = 0, height = 0, components = 0;
    bool progressive = true;
    bool fullChroma = false;
    int largestQuant = 255;
};

// Reads the header only and decodes no pixels; the sampling factors and quantisation tables are
// already known by then. A file that cannot be opened leaves ok false.
JpegFacts ReadJpegHeader(const std::string& path)
{
    JpegFacts f;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return f;
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, file);
    if (jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK)
    {
        f.ok = true;
        f.width = int(d.image_width);
        f.height = int(d.image_height);
        f.components = d.num_components;
        f.progressive = d.progressive_mode;
        // Full chroma means three components that all have sampling factors of 1 by 1. With halved
        // colour the brightness component would carry a factor of 2, and the loop below would
        // clear the flag.
        f.fullChroma = d.num_components == 3;
        for (int i = 0; i < d.num_components; ++i)
            f.fullChroma =
                f.fullChroma && d.comp_info[i].h_samp_factor == 1 && d.comp_info[i].v_samp_factor == 1;
        // The pessimistic 255 has to go before the maximum is taken, or no table could ever lower
        // it.
        f.largestQuant = 0;
        // Table slots the file does not define are null and are skipped. The result is the
        // coarsest step of any table, for brightness or colour.
        for (int q = 0; q < NUM_QUANT_TBLS; ++q)
            if (d.quant_tbl_ptrs[q])
                for (int k = 0; k < DCTSIZE2; ++k)
                    f.largestQuant = std::max(f.largestQuant, int(d.quant_tbl_ptrs[q]->quantval[k]));
    }
    jpeg_destroy_decompress(&d);
    std::fclose(file);
    return f;
}

// Decodes a whole sheet into opaque 32-bit pixels. The surface stays empty when the file cannot be
// opened, which callers test with IsEmpty.
raster::OwnedSurface DecodeJpeg(const std::string& path)
{
    raster::OwnedSurface out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return out;
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, file);
    jpeg_read_header(&d, TRUE);
    // Must stand between the two calls: reading the header sets the default output format, and
    // starting the decompression fixes it along with the output size used below.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    out.Resize(int(d.output_width), int(d.output_height));
    std::vector<uint8_t> row(size_t(d.output_width) * 3);
    while (d.output_scanline < d.output_height)
    {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline past the row
        // it delivers.
        const int y = int(d.output_scanline);
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&d, &r, 1);
        for (int x = 0; x < out.width; ++x)
            out.Row(y)[x] =
                0xFF000000u | uint32_t(row[x * 3]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(file);
    return out;
}

// The distinct descriptor names of the manifest. A file appears there once for each of its
// entries, so the set folds the repeats; "cursors" has no .skin ending and drops out. The size
// test also keeps the subtraction from wrapping on short names.
std::set<std::string> SkinFiles()
{
    std::set<std::string> files;
    for (const ManifestEntry& e : ReadManifest())
        if (e.file.size() > 5 && e.file.compare(e.file.size() - 5, 5, ".skin") == 0)
            files.insert(e.file);
    return files;
}

// Literal lookups of skin names in C++ text: (method, name).
std::vector<std::pair<std::string, std::string>> FindLookups(const std::string& text)
{
    // Group 1 is the method and group 2 the name. The closing parenthesis must follow the literal
    // directly, so a name held in a variable or joined from parts is not matched. Static, since
    // compiling the expression for every source file would be slow.
    static const std::regex lookup(
        R"re(\b(GetSnippet|GetButtonPhases|GetBorderPhases|GetIntValue)\s*\(\s*"([^"]*)"\s*\))re");
    std::vector<std::pair<std::string, std::string>> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), lookup); it != std::sregex_iterator(); ++it)
        out.push_back({(*it)[1].str(), (*it)[2].str()});
    return out;
}

// Whether a lookup's name is in the manifest: "Section:Name" names its section, a bare name is
// looked for in the section of the method.
bool InManifest(const std::vector<ManifestEntry>& manifest, const std::string& method,
                const std::string& name)
{
    static const std::map<std::string, std::string> sectionOf = {{"GetSnippet", "Snippets"},
                                                                 {"GetButtonPhases", "ButtonPhases"},
                                                                 {"GetBorderPhases", "BorderPhases"},
                                                                 {"GetIntValue", "IntValues"}};
    // The four keys are the same four methods that FindLookups can return; at() throws for any
    // other. A method added to the expression there needs its section here too.
    std::string section = sectionOf.at(method), bare = name;
    if (const size_t colon = name.find(':'); colon != std::string::npos)
    {
        // The prefix overrides the method's own section: GetIntValue with "Colors:DialogBg" is
        // looked up as DialogBg in Colors, not in IntValues.
        section = name.substr(0, colon);
        bare = name.substr(colon + 1);
    }
    for (const ManifestEntry& e : manifest)
        if (e.section == section && e.name == bare)
            return true;
    return false;
}

TEST(SkinSet, EveryFileOfTheSetIsWritten)
{
    std::set<std::string> files = SkinFiles();
    EXPECT_EQ(files.size(), 13u); // twelve skins and the colours
    // Plain bitmaps carry no .skin ending, so SkinFiles cannot deliver them and they are added by
    // hand.
    for (const char* extra : {"splash.bmp", "TrackBarRail.bmp", "TrackBarThumb.bmp"})
        files.insert(extra);
    for (const std::string& f : files)
        EXPECT_TRUE(std::filesystem::is_regular_file(kSkins + f)) << f;
    // Asks for the skin files again, because the set above now also holds bitmaps, which are not
    // descriptors.
    for (const std::string& f : SkinFiles())
    {
        const Descriptor d = ReadDescriptor(kSkins + f);
        ASSERT_TRUE(d.ok) << f << " is not well-formed";
        // The colours have no sheet. For the others a missing image name fails too, since the path
        // is then the folder itself and not a regular file.
        if (f == "General.skin")
            EXPECT_TRUE(d.image.empty());
        else
            EXPECT_TRUE(std::filesystem::is_regular_file(kSkins + d.image)) << f << " names " << d.image;
    }
}

TEST(SkinSet, EveryNameOfTheManifestIsInItsSection)
{
    // Each descriptor is parsed once, however many manifest lines name it. One that cannot be read
    // is kept with no sections, so the section check below reports it.
    std::map<std::string, Descriptor> read;
    for (const ManifestEntry& e : ReadManifest())
    {
        if (e.file == "cursors")
            continue; // resources of the program, checked below
        if (!read.count(e.file))
            read[e.file] = ReadDescriptor(kSkins + e.file);
        const auto& sections = read[e.file].sections;
        auto s = sections.find(e.section);
        ASSERT_NE(s, sections.end()) << e.file << " has no " << e.section;
        EXPECT_TRUE(s->second.count(e.name)) << e.file << " " << e.section << " lacks " << e.name;
    }
}

TEST(SkinSet, EveryPieceIsValidAndLiesInsideItsSheet)
{
    for (const std::string& f : SkinFiles())
    {
        if (f == "General.skin")
            continue;
        const Descriptor d = ReadDescriptor(kSkins + f);
        // The header gives the sheet's size, which is all the bounds check needs, so nothing is
        // decoded here.
        const JpegFacts sheet = ReadJpegHeader(kSkins + d.image);
        ASSERT_TRUE(sheet.ok) << d.image;
        for (const char* section : {"Snippets", "ButtonPhases", "BorderPhases"})
        {
            auto s = d.sections.find(section);
            if (s == d.sections.end())
                continue;
            for (const auto& [name, text] : s->second)
            {
                const auto cuts = Cuts(section, text);
                // An invalid text gives no boxes, and the bounds loop would then pass without
                // checking anything.
                ASSERT_FALSE(cuts.empty()) << f << " " << name << ": \"" << text << "\" is not valid";
                // The right and bottom edges are exclusive and may equal the sheet's size.
                // Positions missing from the text are checked as well, as boxes at 0,0.
                for (const Box& b : cuts)
                    EXPECT_TRUE(b.l >= 0 && b.t >= 0 && b.r <= sheet.width && b.b <= sheet.height)
                        << f << " " << name << " reaches outside the " << sheet.width << "x" << sheet.height
                        << " sheet";
            }
        }
        if (auto ints = d.sections.find("IntValues"); ints != d.sections.end())
        {
            for (const auto& [name, text] : ints->second)
                EXPECT_EQ(ReadPattern(text, "%d").size(), 1u) << f << " " << name;
        }
    }
}

TEST(SkinSet, ThePieceCheckerRefusesWhatTheSkinRefuses)
{
    // The checker above is only worth something if it rejects the invalid forms.
    EXPECT_EQ(Cuts("Snippets", "(1, 2,3,4)").size(), 1u);
    // The blank before the comma stops the reading after one number; a blank after a comma, as in
    // the line above, is accepted.
    EXPECT_TRUE(Cuts("Snippets", "(1 ,2,3,4)").empty());
    EXPECT_TRUE(Cuts("Snippets", "(3,2,3,4)").empty());
    EXPECT_EQ(Cuts("ButtonPhases", "(8,8):(40,0)").size(), 5u);
    EXPECT_TRUE(Cuts("ButtonPhases", "(8,8):(0,0)(8").empty());
    // The second position starts at x 16, which shows that numbers 4 and 5 go to state 1.
    EXPECT_EQ(Cuts("BorderPhases", "(4,28):(0,0)(16,0)")[1].l, 16);
}

TEST(SkinSet, SheetsAreBaselineFullChromaAtHighQuality)
{
    for (const std::string& f : SkinFiles())
    {
        if (f == "General.skin")
            continue;
        // Only the image's name is needed from the descriptor; the facts come from the file it
        // names.
        const std::string image = ReadDescriptor(kSkins + f).image;
        const JpegFacts j = ReadJpegHeader(kSkins + image);
        ASSERT_TRUE(j.ok) << image;
        EXPECT_EQ(j.components, 3) << image;
        EXPECT_FALSE(j.progressive) << image;
        EXPECT_TRUE(j.fullChroma) << image << " subsamples its colour";
        // Quality 95 and above keeps every step of the quantisation tables at 10 or below.
        EXPECT_LE(j.largestQuant, 10) << image;
    }
}

TEST(SkinSet, FormSkinsCarryTheirFrameSettings)
{
    for (const char* f : {"Main.skin", "PicWin.skin"})
    {
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile((kSkins + f).c_str()));
        // Only a target for the queries. The test asks that each attribute exists and reads as an
        // integer and leaves its value open.
        int value = 0;
        // These elements stand beside each other at the top level, since the descriptor has no
        // root, so they are children of the document itself.
        TiXmlElement* border = doc.FirstChildElement("BorderSize");
        ASSERT_NE(border, nullptr) << f;
        EXPECT_EQ(border->QueryIntAttribute("Left", &value), TIXML_SUCCESS);
        TiXmlElement* title = doc.FirstChildElement("TitleBar");
        ASSERT_NE(title, nullptr) << f;
        EXPECT_EQ(title->QueryIntAttribute("Height", &value), TIXML_SUCCESS);
        // The caption font sits two elements deep, in one Caption element.
        TiXmlElement* caption = title->FirstChildElement("Caption");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->NextSiblingElement("Caption"), nullptr);
        ASSERT_NE(caption->FirstChildElement("Font"), nullptr);
        EXPECT_NE(caption->FirstChildElement("Font")->Attribute("Family"), nullptr);
        ASSERT_NE(doc.FirstChildElement("ScrollBar"), nullptr);
        EXPECT_EQ(doc.FirstChildElement("ScrollBar")->QueryIntAttribute("Size", &value), TIXML_SUCCESS);
    }
}

// A 24-bit BMP file: width, height and pixel (x, y) as 0xRRGGBB.
struct Bmp
{
    int width = 0, height = 0;
    std::string bytes;
    uint32_t At(int x, int y) const
    {
        // BMP rows are padded to a multiple of four bytes: 14 pixels take 42 bytes and are stored
        // in 44.
        const int stride = (width * 3 + 3) / 4 * 4;
        // The pixels follow 54 bytes of headers, and the bottom row is stored first. In a bitmap
        // of 14 by 5, pixel (0, 0) is at 54 + 4 * 44 = 230. The caller keeps x and y inside the
        // picture.
        const size_t at = 54 + size_t(height - 1 - y) * size_t(stride) + size_t(x) * 3;
        // The file stores blue, green, red. The casts to unsigned bytes keep values from 0x80 up
        // from being sign-extended over the other channels.
        return uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint8_t(bytes[at]);
    }
};

// Reads a bitmap whole and leaves width and height at 0 when it is not a complete 24-bit BMP, so
// callers check the size before they ask for a pixel.
Bmp ReadBmp(const std::string& path)
{
    Bmp b;
    b.bytes = testenv::ReadFile(path);
    if (b.bytes.size() < 54 || b.bytes.compare(0, 2, "BM") != 0 || b.bytes[28] != 24)
        return b;
    // Takes the low two bytes of the header's four-byte width and height, which covers sizes up to
    // 65535.
    auto le = [&](size_t at) { return int(uint8_t(b.bytes[at]) | uint8_t(b.bytes[at + 1]) << 8); };
    b.width = le(18);
    b.height = le(22);
    // All padded rows must be present, because At indexes the bytes without a check of its own.
    if (b.bytes.size() < 54 + size_t((b.width * 3 + 3) / 4 * 4) * size_t(b.height))
        b.width = b.height = 0;
    return b;
}

TEST(SkinSet, TrackBarBitmapsHaveTheirSizeAndMagentaKey)
{
    const Bmp rail = ReadBmp(kSkins + "TrackBarRail.bmp");
    // These stop the test on a wrong size, before At would index with coordinates that do not fit.
    ASSERT_EQ(rail.width, 14);
    ASSERT_EQ(rail.height, 5);
    // Rounded ends: the corners are transparent, the middle column is not.
    EXPECT_EQ(rail.At(0, 0), 0xFF00FFu);
    EXPECT_EQ(rail.At(13, 4), 0xFF00FFu);
    EXPECT_NE(rail.At(6, 2), 0xFF00FFu);
    const Bmp thumb = ReadBmp(kSkins + "TrackBarThumb.bmp");
    ASSERT_GT(thumb.width, 0);
    // The thumb stands at y 2 of a 20-pixel track bar.
    EXPECT_LE(thumb.height, 18);
    EXPECT_EQ(thumb.At(0, 0), 0xFF00FFu);
    // Without this, a thumb filled with the key colour alone would pass the corner check and be
    // invisible.
    EXPECT_NE(thumb.At(thumb.width / 2, thumb.height / 2), 0xFF00FFu);
    const Bmp splash = ReadBmp(kSkins + "splash.bmp");
    EXPECT_GT(splash.width, 100);
    EXPECT_GT(splash.height, 100);
}

TEST(SkinSet, EveryCursorIsACursorFileWithItsHotSpotInside)
{
    int cursors = 0;
    for (const ManifestEntry& e : ReadManifest())
    {
        if (e.file != "cursors")
            continue;
        ++cursors;
        const std::string bytes = testenv::ReadFile(std::string(BROVISTA_CURSOR_RESOURCES) + "/" + e.section +
                                                    "/" + e.name + ".cur");
        // Six bytes of file header, one directory entry of 16 and the 40-byte bitmap header: the
        // least the reads below need before the offset is known.
        ASSERT_GE(bytes.size(), 22u + 40u) << e.name;
        // Little-endian readers built on one another. The cast to unsigned char comes first, so
        // that bytes from 0x80 up do not turn negative.
        auto u8 = [&](size_t at) { return unsigned(uint8_t(bytes[at])); };
        auto le16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
        auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
        EXPECT_EQ(le16(0), 0u);
        // Type 2 marks a cursor and 1 an icon. It matters for the entry below, whose bytes 10 to
        // 13 hold the hot spot only in a cursor.
        EXPECT_EQ(le16(2), 2u) << e.name << " is not a cursor file";
        ASSERT_EQ(le16(4), 1u);
        const unsigned w = u8(6), h = u8(7), hotX = le16(10), hotY = le16(12);
        EXPECT_EQ(w, 32u);
        EXPECT_EQ(h, 32u);
        EXPECT_LT(hotX, w) << e.name;
        EXPECT_LT(hotY, h) << e.name;
        const unsigned size = le32(14), offset = le32(18);
        // The single image must run exactly to the end of the file, which also keeps the reads
        // from offset on within the bytes.
        ASSERT_EQ(size_t(offset) + size, bytes.size()) << e.name;
        // 32-bit colour rows, then the AND mask: some pixels show, some let the picture through.
        EXPECT_EQ(le16(offset + 14), 32u);
        // For 32 by 32 this is 40 + 4096 + 128 = 4264 bytes. A mask row of 32 pixels takes four
        // bytes and so needs no padding.
        ASSERT_EQ(size, 40u + w * h * 4 + w * h / 8);
        const size_t mask = offset + 40 + w * h * 4;
        int through = 0;
        // A set bit in the mask lets the screen through, so the sum counts the transparent pixels.
        for (size_t i = 0; i < w * h / 8; ++i)
            through += __builtin_popcount(u8(mask + i));
        // Of 1024 pixels more than 256 must be transparent and fewer than 1004, so at least 21 are
        // drawn. That catches both a solid square and an empty picture.
        EXPECT_GT(through, int(w * h / 4)) << e.name;
        EXPECT_LT(through, int(w * h - 20)) << e.name;
    }
    // The count also fails the test when the manifest lists no cursors, where the loop would have
    // checked nothing.
    EXPECT_EQ(cursors, 31);
}

TEST(SkinSet, ThePlatformLoadsEveryCursorFromTheResources)
{
    // Compiled in as the program compiles them, the cursors load by name with their hot spots.
    int loaded = 0;
    for (const ManifestEntry& e : ReadManifest())
    {
        if (e.file != "cursors")
            continue;
        // A named cursor is looked up in the program's own module, so this depends on the
        // resources being linked into the test.
        HCURSOR h = LoadCursorA(GetModuleHandleA(nullptr), e.name.c_str());
        ASSERT_NE(h, nullptr) << e.name;
        win32::CursorImage image;
        ASSERT_TRUE(win32::GetCursorImage(h, image));
        EXPECT_EQ(image.width, 32);
        const std::string file =
            testenv::ReadFile(std::string(BROVISTA_CURSOR_RESOURCES) + "/CURSOR/" + e.name + ".cur");
        // The hot spot ends at byte 13, so 14 bytes are enough for the comparison with what the
        // platform reports.
        ASSERT_GE(file.size(), 14u);
        EXPECT_EQ(image.hotX, uint8_t(file[10]) | uint8_t(file[11]) << 8) << e.name;
        EXPECT_EQ(image.hotY, uint8_t(file[12]) | uint8_t(file[13]) << 8) << e.name;
        ++loaded;
    }
    EXPECT_EQ(loaded, 31);
    // The program's own cursors must still map to a matching shape of the display, here by the
    // name they were loaded under.
    EXPECT_EQ(win32::DisplayShapeOf(LoadCursorA(GetModuleHandleA(nullptr), "CUR_TEXT")),
              display::Cursor::IBeam);
    EXPECT_EQ(win32::DisplayShapeOf(LoadCursorA(GetModuleHandleA(nullptr), "CUR_PUSHHAND")),
              display::Cursor::Hand);
}

TEST(SkinSet, TheScannerFindsLiteralLookupsOnly)
{
    const std::string text = testenv::ReadFile(std::string(BROVISTA_TEST_DATA) + "/skinset/lookups.cpp.txt");
    const auto found = FindLookups(text);
    // An assertion, because the lines below index both results. The sample's first lookup is a
    // name of the set and its second is not, so a check that accepts everything would fail.
    ASSERT_EQ(found.size(), 2u);
    const auto manifest = ReadManifest();
    EXPECT_TRUE(InManifest(manifest, found[0].first, found[0].second));
    EXPECT_FALSE(InManifest(manifest, found[1].first, found[1].second));
    EXPECT_TRUE(InManifest(manifest, "GetIntValue", "Colors:DialogBg"));
    EXPECT_FALSE(InManifest(manifest, "GetIntValue", "LeftEnd")); // a snippet, not an integer
}

TEST(SkinSet, EveryLookupInTheSourcesIsInTheManifest)
{
    const auto manifest = ReadManifest();
    namespace fs = std::filesystem;
    const fs::path root(BROVISTA_SOURCE_DIR);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    {
        // The first component of the path below the root. Only folders directly under the root are
        // filtered by it: src/tests would have "src" here and still be read.
        const std::string top = it->path().lexically_relative(root).begin()->string();
        // Tests and benchmarks use skins of their own; build trees hold copies.
        if (it->is_directory() &&
            (top == "tests" || top == "bench" || top.rfind("build", 0) == 0 || top[0] == '.'))
        {
            // Keeps the iterator from descending into this folder; continue alone would skip the
            // folder's entry but still visit its files.
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        for (const auto& [method, name] : FindLookups(testenv::ReadFile(it->path().string())))
            EXPECT_TRUE(InManifest(manifest, method, name))
                << it->path().string() << " looks up " << method << "(\"" << name
                << "\"), which the skin set lacks";
    }
}

} // namespace

namespace
{

// A skin as the program reads it: the decoded sheet and the descriptor.
struct LoadedSkin
{
    Descriptor d;
    raster::OwnedSurface sheet;

    // Reads the descriptor first, because it names the sheet to decode.
    explicit LoadedSkin(const std::string& file) : d(ReadDescriptor(kSkins + file))
    {
        sheet = DecodeJpeg(kSkins + d.image);
    }
    // The rectangle of a piece: state `i` of phases, or the snippet.
    Box Piece(const std::string& section, const std::string& name, size_t i = 0) const
    {
        // A missing piece or state comes back as an empty box, for which Draw and Band have no
        // pixels to copy, so the previews simply leave it out.
        auto s = d.sections.find(section);
        if (s == d.sections.end() || !s->second.count(name))
            return {0, 0, 0, 0};
        const auto cuts = Cuts(section, s->second.at(name));
        return i < cuts.size() ? cuts[i] : Box{0, 0, 0, 0};
    }
    uint32_t At(int x, int y) const { return sheet.Row(y)[x] & 0xFFFFFFu; }
};

// Copies a piece with its top left corner at x, y, replacing what is there without blending.
// Pixels that fall outside the destination are skipped one by one; the box itself must lie inside
// the sheet.
void Draw(raster::Surface& dst, const LoadedSkin& skin, const Box& b, int x, int y)
{
    for (int j = b.t; j < b.b; ++j)
        for (int i = b.l; i < b.r; ++i)
            if (x + i - b.l >= 0 && y + j - b.t >= 0 && x + i - b.l < dst.width && y + j - b.t < dst.height)
                dst.Row(y + j - b.t)[x + i - b.l] = skin.sheet.Row(j)[i];
}

// A band: every row of the piece's first column stretched from x0 to x1 (or every column of its
// first row from y0 to y1), as frames draw their edges.
void Band(raster::Surface& dst, const LoadedSkin& skin, const Box& b, bool horizontal, int from, int to,
          int at)
{
    // The range runs from `from` up to but not including `to`; `at` is the top row of a horizontal
    // band or the left column of a vertical one. Unlike Draw this does not clip, so the caller
    // keeps the band inside the surface.
    if (horizontal)
        for (int j = b.t; j < b.b; ++j)
            for (int x = from; x < to; ++x)
                dst.Row(at + j - b.t)[x] = skin.sheet.Row(j)[b.l];
    else
        for (int i = b.l; i < b.r; ++i)
            for (int y = from; y < to; ++y)
                dst.Row(y)[at + i - b.l] = skin.sheet.Row(b.t)[i];
}

// The average difference per pixel, with the three colour channels added up and the fraction
// dropped. Two 8 by 8 pieces that differ by 1 in each channel give 192 / 64 = 3. The loop runs
// over the size of a, so b must be as large, as the states of one button are.
int Difference(const LoadedSkin& skin, const Box& a, const Box& b)
{
    long sum = 0;
    for (int j = 0; j < a.b - a.t; ++j)
        for (int i = 0; i < a.r - a.l; ++i)
        {
            const uint32_t p = skin.At(a.l + i, a.t + j), q = skin.At(b.l + i, b.t + j);
            for (int shift : {0, 8, 16})
                sum += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
        }
    return int(sum / ((a.r - a.l) * (a.b - a.t)));
}

} // namespace

TEST(SkinSet, TheFiveButtonStatesAreClearlyToldApart)
{
    for (const char* f : {"MainTbIcons.skin", "ToolsTbIcons.skin", "ToolParamsTbIcons.skin",
                          "ToolsTbIcons_LiquidColor.skin", "Browser.skin", "ToolsTb.skin", "Tutor.skin"})
    {
        const LoadedSkin skin(f);
        ASSERT_FALSE(skin.sheet.IsEmpty()) << f;
        // Compares each of the ten pairs of states once. Two states the text leaves out would both
        // cut the box at 0,0, differ by 0 and fail.
        for (const auto& [name, text] : skin.d.sections.at("ButtonPhases"))
            for (size_t a = 0; a < 5; ++a)
                for (size_t b = a + 1; b < 5; ++b)
                    EXPECT_GE(Difference(skin, skin.Piece("ButtonPhases", name, a),
                                         skin.Piece("ButtonPhases", name, b)),
                              3)
                        << f << " " << name << ": states " << a << " and " << b << " look alike";
    }
}

TEST(SkinSet, OnePixelLinesSurviveTheJpeg)
{
    // The tool bar's divider is a one-pixel line beside the bar's surface.
    const LoadedSkin bar("MainTb.skin");
    const Box d = bar.Piece("Snippets", "HorzDivider");
    // The line is expected in the second column, so the piece must be wide enough to hold the
    // surface, the line and something beyond it.
    ASSERT_GT(d.r - d.l, 2);
    // Halfway down the piece, away from its upper and lower ends.
    const int y = (d.t + d.b) / 2;
    // Compares the blue channel only. The line has to be darker than the surface by 25 or more; a
    // compression that blurred the two columns together would shrink that gap.
    const int surface = int(bar.At(d.l, y) & 0xFF), line = int(bar.At(d.l + 1, y) & 0xFF);
    EXPECT_GE(surface - line, 25) << "the divider line is smeared";
    // The frame's outline is one pixel, the frame beside it another colour.
    const LoadedSkin main("Main.skin");
    const Box left = main.Piece("BorderPhases", "Left");
    const uint32_t outline = main.At(left.l, left.t), frame = main.At(left.l + 1, left.t);
    // Adds the blue and red differences and leaves green out. At has already dropped the alpha, so
    // the shift by 16 leaves red alone.
    EXPECT_GE(std::abs(int(frame & 0xFF) - int(outline & 0xFF)) +
                  std::abs(int(frame >> 16) - int(outline >> 16)),
              40);
}

TEST(SkinSet, PreviewOfTheSet)
{
    // A window as the skinned frame draws it, with a tool bar of buttons in their five states and
    // a scroll bar; written for a look when BROVISTA_SHOTS names a folder.
    const LoadedSkin form("PicWin.skin"), bar("MainTb.skin"), icons("MainTbIcons.skin"),
        tools("ToolsTbIcons.skin");
    ASSERT_FALSE(form.sheet.IsEmpty());
    // The layout follows from these: the tool bar starts at 4 + 24 + 20 = 48, and the scroll bar
    // further down at 250 - 4 - 15 = 231.
    constexpr int W = 460, H = 250, border = 4, title = 24, menu = 20;
    raster::OwnedSurface shot(W, H, 0xFFEDEDEDu);
    const Box tl = form.Piece("BorderPhases", "TopLeft"), tr = form.Piece("BorderPhases", "TopRight");
    Band(shot, form, form.Piece("BorderPhases", "Top"), true, border, W - border, 0);
    Band(shot, form, form.Piece("BorderPhases", "Bottom"), true, border, W - border, H - border);
    // The side bands start below the top corners, whose heights come from the skin and may differ
    // from each other.
    Band(shot, form, form.Piece("BorderPhases", "Left"), false, tl.b - tl.t, H - border, 0);
    Band(shot, form, form.Piece("BorderPhases", "Right"), false, tr.b - tr.t, H - border, W - border);
    Band(shot, form, form.Piece("BorderPhases", "GradientTitleBar"), true, tl.r - tl.l, W - (tr.r - tr.l),
         border);
    // Corners go on after the bands, so that their pixels win wherever the two overlap.
    Draw(shot, form, tl, 0, 0);
    Draw(shot, form, tr, W - (tr.r - tr.l), 0);
    Draw(shot, form, form.Piece("BorderPhases", "BottomLeft"), 0, H - border);
    Draw(shot, form, form.Piece("BorderPhases", "BottomRight"), W - border, H - border);
    Draw(shot, form, form.Piece("ButtonPhases", "Icon"), 10, 8);
    const Box close = form.Piece("ButtonPhases", "Close", 2);
    // One caption button and a gap of two pixels. The buttons are placed from the right edge
    // inwards at one, two and three steps, all by the width of Close.
    const int step = close.r - close.l + 2;
    Draw(shot, form, form.Piece("ButtonPhases", "Close", 1), W - 4 - step, 8);
    Draw(shot, form, form.Piece("ButtonPhases", "Maximize"), W - 4 - 2 * step, 8);
    Draw(shot, form, form.Piece("ButtonPhases", "Minimize"), W - 4 - 3 * step, 8);
    Band(shot, form, form.Piece("Snippets", "MenuBarGradient"), true, border, W - border, border + title);
    // A tool bar: left cap, buttons with dividers, right cap.
    const int barY = border + title + menu;
    const Box grad = bar.Piece("Snippets", "HorzGradient");
    Band(shot, bar, grad, true, border, W - border, barY);
    Draw(shot, bar, bar.Piece("Snippets", "LeftEnd"), border, barY);
    int x = border + 5 + 2;
    const char* names[] = {"New", "Open", "Save", "Undo", "ZoomIn"};
    const Box divider = bar.Piece("Snippets", "HorzDivider");
    // Each of the five buttons shows a different state, the first state 0 and the last state 4, so
    // one row displays them all.
    for (int state = 0; state < 5; ++state)
    {
        const Box b = icons.Piece("ButtonPhases", names[state], size_t(state));
        Draw(shot, icons, b, x, barY + 2);
        x += b.r - b.l;
        Draw(shot, bar, divider, x, barY);
        x += divider.r - divider.l;
    }
    const char* toolNames[] = {"Mover", "Crop", "Text", "Brush", "Pipette", "Zoom"};
    for (const char* n : toolNames)
    {
        const Box b = tools.Piece("ButtonPhases", n);
        Draw(shot, tools, b, x, barY + 2);
        x += b.r - b.l;
    }
    const Box rightEnd = bar.Piece("Snippets", "RightEnd");
    Draw(shot, bar, rightEnd, x + 2, barY);
    // A horizontal scroll bar at the bottom: arrows, track, thumb.
    const int sy = H - border - 15;
    Band(shot, form, form.Piece("Snippets", "ScrollBarGradient"), true, border, W - border, sy);
    Draw(shot, form, form.Piece("ButtonPhases", "ArrowLeft"), border + 2, sy);
    Draw(shot, form, form.Piece("ButtonPhases", "ArrowRight", 1), W - border - 2 - 17, sy);
    Draw(shot, form, form.Piece("ButtonPhases", "GripperLeft"), 120, sy);
    // The stretched middle fills x 123 to 216, between the left end at 120 and the right end at
    // 217. The centre mark is drawn after it, or the band would cover it.
    Band(shot, form, form.Piece("ButtonPhases", "GripperGradient"), true, 123, 217, sy);
    Draw(shot, form, form.Piece("ButtonPhases", "GripperCenter"), 166, sy);
    Draw(shot, form, form.Piece("ButtonPhases", "GripperRight"), 217, sy);
    // Every piece stood where it should: the title bar's colour reaches the caption's row.
    EXPECT_NE(shot.Row(border + 12)[W / 2], 0xFFEDEDEDu);
    // Without the variable no file is written, and the test only proves that the pieces can be
    // read and drawn.
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        EXPECT_TRUE(
            display::SavePng(shot, std::string(dir) + "/skinset-window.png", display::PngAlpha::Opaque));
    }
}

TEST(SkinSet, PreviewOfEveryButton)
{
    // Every button of the set in its five states, a column of states per button, for a look.
    std::vector<std::pair<const LoadedSkin*, Box>> states;
    // Held by pointer, because the states keep the address of their skin. Skins stored directly in
    // the vector would move when it grows and leave those addresses dangling.
    std::vector<std::unique_ptr<LoadedSkin>> skins;
    int rowHeight = 0, count = 0;
    for (const std::string& f : SkinFiles())
    {
        if (f == "General.skin")
            continue;
        skins.push_back(std::make_unique<LoadedSkin>(f));
        const LoadedSkin& skin = *skins.back();
        auto s = skin.d.sections.find("ButtonPhases");
        if (s == skin.d.sections.end())
            continue;
        for (const auto& entry : s->second)
        {
            ++count;
            // Exactly five boxes go in for each button, present or empty, since the drawing loop
            // below finds button and state by dividing by five.
            for (size_t i = 0; i < 5; ++i)
            {
                const Box b = skin.Piece("ButtonPhases", entry.first, i);
                rowHeight = std::max(rowHeight, b.b - b.t);
                states.push_back({&skin, b});
            }
        }
    }
    ASSERT_GT(count, 150);
    constexpr int columns = 24, cell = 36;
    // Rounds up, so a last row that is not full still gets its space: 151 buttons need 7 rows of
    // 24.
    const int rows = (count + columns - 1) / columns;
    raster::OwnedSurface shot(columns * cell, rows * 5 * cell, 0xFFFFFFFFu);
    for (size_t i = 0; i < states.size(); ++i)
    {
        const int button = int(i / 5), state = int(i % 5);
        // Each row of buttons takes five cells in height, one for each state. Entry 132 is button
        // 26 in state 2: column 2 of the second row, so x is 72 and y is (5 + 2) * 36 = 252.
        const int x = (button % columns) * cell, y = ((button / columns) * 5 + state) * cell;
        Draw(shot, *states[i].first, states[i].second, x + 2, y + 2);
    }
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        EXPECT_TRUE(
            display::SavePng(shot, std::string(dir) + "/skinset-buttons.png", display::PngAlpha::Opaque));
    }
}
