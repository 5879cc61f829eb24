// A picture of the GDI's text, written as PNG through the display's picture files.
#include "Png.h"
#include "TestEnv.h"
#include "windows.h"

#include "raster/SurfaceOps.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The picture as it was drawn when the text drawing was last checked by eye.
const std::string kReference = BROVISTA_TEST_DATA "/platform/text-sample.png";

// Pixels whose colour differs by more than a rounding step in any channel.
int DifferingPixels(const raster::Surface& a, const raster::Surface& b, int& firstX, int& firstY)
{
    // The loops take their size from a and read b at the same places, so the caller must have
    // checked that both are equally large. The position stays at -1, -1 when nothing differs.
    int count = 0;
    firstX = firstY = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const uint32_t p = a.Row(y)[x], q = b.Row(y)[x];
            bool differs = false;
            // Compares the three low bytes and ignores the top one. A channel of 0x80 against 0x82
            // still passes; against 0x83 the pixel counts as different.
            for (int shift = 0; shift < 24; shift += 8)
                differs |= std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 2;
            // The count goes up for differing pixels only, and its old value is 0 just once, so
            // the position kept is the first from the top, then from the left.
            if (differs && count++ == 0)
            {
                firstX = x;
                firstY = y;
            }
        }
    return count;
}
} // namespace

// A picture of text in several faces, sizes and styles: every pixel must match the reference
// picture. BROVISTA_TEXT_SAMPLE names a file to write the drawing to for a look by eye;
// BROVISTA_WRITE_REFERENCE=1 makes it the new reference (after a change meant to alter the text).
TEST(TextSample, WritesAPicture)
{
    raster::OwnedSurface surface(640, 360, 0x00FFFFFF);
    // The DC draws straight into the surface, with a clip region covering all of it.
    HDC dc = win32::CreateSurfaceDC(&surface, POINT{0, 0}, raster::Region(raster::Rect(0, 0, 640, 360)));
    SetBkMode(dc, TRANSPARENT);
    std::vector<HFONT> fonts;
    // Makes a font, selects it and remembers it in fonts, because a font must not be deleted while
    // it is selected in the DC.
    const auto font =
        [&](const char* face, LONG h, LONG weight, bool italic, bool ul, bool so, BYTE q, LONG esc = 0)
    {
        // A negative height asks for the character height without internal leading. The angle is
        // in tenths of a degree and turns both the line and its characters.
        HFONT f = CreateFontA(h, 0, esc, esc, weight, italic, ul, so, DEFAULT_CHARSET, 0, 0, q, 0, face);
        fonts.push_back(f);
        SelectObject(dc, f);
    };
    int y = 4;
    struct Line
    {
        const char* face;
        LONG h;
        LONG weight;
        bool italic, ul, so;
        BYTE q;
    };
    const Line lines[] = {
        {"Arial", -11, FW_NORMAL, false, false, false, ANTIALIASED_QUALITY},
        {"Tahoma", -13, FW_NORMAL, false, false, false, CLEARTYPE_QUALITY},
        {"MS Sans Serif", -11, FW_NORMAL, false, false, false, NONANTIALIASED_QUALITY},
        {"Arial", -16, FW_BOLD, false, false, false, ANTIALIASED_QUALITY},
        {"Times New Roman", -20, FW_NORMAL, true, false, false, ANTIALIASED_QUALITY},
        {"Courier New", -16, FW_NORMAL, false, true, false, ANTIALIASED_QUALITY},
        {"Verdana", -18, FW_BOLD, true, false, true, ANTIALIASED_QUALITY},
        {"Arial Black", -28, FW_NORMAL, false, false, false, ANTIALIASED_QUALITY},
        {"Norvane Corpid", -36, FW_NORMAL, false, false, false, NONANTIALIASED_QUALITY},
    };
    for (const Line& l : lines)
    {
        font(l.face, l.h, l.weight, l.italic, l.ul, l.so, l.q);
        SetTextColor(dc, RGB(0, 0, 0));
        // The height is negated for the label, so -11 reads "11px".
        const std::string text = std::string(l.face) + " " + std::to_string(-l.h) +
                                 "px: Brovista \xC3\xA9\xC3\xA8\xC3\xBC \xE2\x82\xAC 0123 &Qgj";
        // The length is in bytes, not characters; the accented letters take more than one byte
        // each.
        TextOutA(dc, 6, y, text.c_str(), int(text.size()));
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        // Each line starts below the real height of the font before it, so a change in one font's
        // metrics moves all the lines after it.
        y += tm.tmHeight + 2;
    }
    font("Arial", -14, FW_NORMAL, false, false, false, ANTIALIASED_QUALITY);
    // From here the background colour is filled in behind the text, which makes the extent of each
    // drawn line visible in the picture.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 240, 160));
    SetTextColor(dc, RGB(160, 0, 0));
    RECT box{430, 10, 630, 120};
    DrawTextA(dc, "DrawText with &word breaks in a narrow box, centred, with\ttabs expanded.", -1, &box,
              DT_WORDBREAK | DT_CENTER | DT_EXPANDTABS);
    RECT end{430, 130, 560, 150};
    DrawTextA(dc, "An end ellipsis cuts this long line", -1, &end,
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER);
    RECT path{430, 155, 600, 175};
    DrawTextA(dc, "/home/user/Pictures/Holiday/beach.jpg", -1, &path, DT_SINGLELINE | DT_PATH_ELLIPSIS);
    SetBkMode(dc, TRANSPARENT);
    // 450 is 45 degrees counterclockwise, so the text climbs from its starting point near the
    // bottom of the picture.
    font("Arial", -18, FW_NORMAL, false, false, false, ANTIALIASED_QUALITY, 450);
    SetTextColor(dc, RGB(0, 90, 200));
    TextOutA(dc, 470, 340, "Turned 45 degrees", 17);

    // The DC goes first, as it still has the last font selected.
    win32::DestroySurfaceDC(dc);
    for (HFONT f : fonts)
        DeleteObject(f);

    const char* env = std::getenv("BROVISTA_TEXT_SAMPLE");
    const std::string file = env && *env ? env : testenv::MakeScratchDir("text") + "sample.png";
    // The drawing is saved before anything is compared, so a failed comparison leaves a picture to
    // look at.
    ASSERT_TRUE(display::SavePng(surface, file, display::PngAlpha::Opaque));
    const char* write = std::getenv("BROVISTA_WRITE_REFERENCE");
    if (write && std::string(write) == "1")
    {
        ASSERT_TRUE(display::SavePng(surface, kReference, display::PngAlpha::Opaque));
        // The skip leaves the test here, so a run that writes the reference is not reported as
        // having matched it.
        GTEST_SKIP() << "wrote " << kReference;
    }

    raster::OwnedSurface reference;
    ASSERT_TRUE(display::LoadPng(kReference, reference)) << kReference;
    // Different sizes must end the test, because DifferingPixels() would read outside the smaller
    // picture.
    ASSERT_EQ(reference.width, surface.width);
    ASSERT_EQ(reference.height, surface.height);
    int firstX = -1, firstY = -1;
    // The call fills in firstX and firstY before the message is put together, so the message shows
    // the real position.
    EXPECT_EQ(DifferingPixels(surface, reference, firstX, firstY), 0)
        << "first at " << firstX << "," << firstY << "; the drawing is in " << file << " while the test runs"
        << " (BROVISTA_TEXT_SAMPLE keeps it)";
}
