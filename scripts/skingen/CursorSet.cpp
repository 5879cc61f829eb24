/*
 * Draws mouse cursors by name and packs each into a one-image .cur file, built byte by byte. Write
 * makes the output folder, then for each name fills a fresh Sheet with a key colour, lets Draw
 * paint the shape and return its hot spot, and reads the pixels back twice, as colour with alpha
 * and as a mask. Whatever Draw leaves in the key colour becomes transparent. A name without a
 * drawing throws, which ends the run but leaves the files already written.
 */
#include "CursorSet.h"

#include "Palette.h"
#include "Sheet.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace skingen
{

namespace
{

constexpr int kSize = 32;
// Red and blue are equal here, so the value is the same in either byte order and matches the
// 0xFF00FF that Write compares with. A shape painted in this colour would turn into a hole.
constexpr COLORREF kClear = RGB(255, 0, 255); // drawn on this, it becomes transparent
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

// A white-outlined black shape reads on light and dark pictures alike.
void Outlined(Sheet& s, const POINT* pts, int n)
{
    // Nine white copies, shifted by -1 to 1 pixel each way, form a rim one pixel wide. The black
    // shape has to come last or the copies would cover it.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            std::vector<POINT> moved(pts, pts + n);
            for (POINT& p : moved)
                p.x += dx, p.y += dy;
            s.Poly(moved.data(), n, kWhite);
        }
    s.Poly(pts, n, kBlack);
}

void Cross(Sheet& s, int cx, int cy, int r)
{
    // Right and bottom bounds are exclusive, hence + 2 here and + 1 below: with cx = 8 and r = 7
    // the white bar spans columns 0 to 16, the black one 1 to 15.
    s.Fill(cx - r - 1, cy - 1, cx + r + 2, cy + 2, kWhite);
    s.Fill(cx - 1, cy - r - 1, cx + 2, cy + r + 2, kWhite);
    s.Fill(cx - r, cy, cx + r + 1, cy + 1, kBlack);
    s.Fill(cx, cy - r, cx + 1, cy + r + 1, kBlack);
}

// A bent arrow around the hot spot, pointing the way of the compass direction (0 = north,
// counting clockwise in eighths).
void RotateArrow(Sheet& s, int eighth)
{
    // Angles run counter-clockwise from east, so clockwise eighths count negative, and the quarter
    // turn added below puts 0 at the top. For eighth = 2 the middle of the arc lies at angle 0,
    // which gives x = 25, y = 16.
    const double base = -eighth * 3.14159265 / 4.0;
    // Steps of 0.05 radian on a radius of 9 move less than half a pixel, so the dots join up. The
    // white pass must be finished before the black one starts, or later white dots would eat into
    // earlier black ones.
    for (double a = -0.9; a <= 0.9; a += 0.05)
    {
        const double ang = base + a + 3.14159265 / 2;
        const int x = 16 + int(std::lround(9 * std::cos(ang))), y = 16 - int(std::lround(9 * std::sin(ang)));
        s.Fill(x - 2, y - 2, x + 2, y + 2, kWhite);
    }
    for (double a = -0.9; a <= 0.9; a += 0.05)
    {
        const double ang = base + a + 3.14159265 / 2;
        const int x = 16 + int(std::lround(9 * std::cos(ang))), y = 16 - int(std::lround(9 * std::sin(ang)));
        s.Fill(x - 1, y - 1, x + 1, y + 1, kBlack);
    }
    for (int side : {-1, 1})
    {
        // tang follows the circle away from the arc, so both ends get a head: the tip 5 pixels
        // ahead, the base 4 pixels to either side along the radius.
        const double ang = base + side * 0.9 + 3.14159265 / 2, tang = ang + side * 3.14159265 / 2;
        const double x = 16 + 9 * std::cos(ang), y = 16 - 9 * std::sin(ang);
        POINT head[] = {{int(std::lround(x + 5 * std::cos(tang))), int(std::lround(y - 5 * std::sin(tang)))},
                        {int(std::lround(x + 4 * std::cos(ang))), int(std::lround(y - 4 * std::sin(ang)))},
                        {int(std::lround(x - 4 * std::cos(ang))), int(std::lround(y + 4 * std::sin(ang)))}};
        Outlined(s, head, 3);
    }
    Cross(s, 16, 16, 2);
}

// Draws the cursor; returns its hot spot.
POINT Draw(Sheet& s, const std::string& name)
{
    static const char* const compass[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    for (int i = 0; i < 8; ++i)
        if (name == std::string("CUR_ROTATE_") + compass[i])
        {
            RotateArrow(s, i);
            return {16, 16};
        }
    // The two CUR_LC_ names have to be caught here, before the general CUR_LC_ branch further
    // down, which would give them a ring and another hot spot.
    if (name == "CUR_MAGNIFY" || name == "CUR_LC_GROW" || name == "CUR_LC_SHRINK")
    {
        s.Disc(1, 1, 20, 20, kWhite, kWhite);
        s.Disc(3, 3, 18, 18, kBlack, kBlack);
        s.Disc(5, 5, 16, 16, kWhite, kWhite);
        POINT handle[] = {{15, 17}, {17, 15}, {28, 26}, {26, 28}};
        Outlined(s, handle, 4);
        if (name != "CUR_LC_SHRINK")
            s.Fill(10, 7, 11, 14, kBlack);
        s.Fill(7, 10, 14, 11, kBlack);
        return {10, 10};
    }
    if (name == "CUR_COLORPICKER" || name == "CUR_WHITEBALANCE")
    {
        // The first point is the tip in the bottom left corner and also the hot spot returned
        // below; if one moves, the other has to follow.
        POINT tube[] = {{0, 31}, {1, 27}, {17, 11}, {20, 14}, {4, 30}};
        Outlined(s, tube, 5);
        POINT bulb[] = {{18, 7}, {24, 1}, {30, 7}, {24, 13}, {26, 15}, {24, 17}, {14, 7}, {16, 5}};
        Outlined(s, bulb, 8);
        if (name == "CUR_WHITEBALANCE")
            s.Fill(3, 24, 9, 26, kWhite);
        return {0, 31};
    }
    if (name == "CUR_TEXT")
    {
        s.Fill(11, 3, 21, 6, kWhite);
        s.Fill(11, 26, 21, 29, kWhite);
        s.Fill(14, 4, 18, 28, kWhite);
        s.Fill(12, 4, 20, 5, kBlack);
        s.Fill(12, 27, 20, 28, kBlack);
        s.Fill(15, 5, 17, 27, kBlack);
        return {16, 16};
    }
    if (name == "CUR_PUSHHAND")
    {
        POINT palm[] = {{8, 14},  {8, 6},  {11, 5}, {13, 9},  {14, 3},  {17, 3},  {18, 9}, {19, 4}, {22, 4},
                        {23, 10}, {24, 7}, {27, 8}, {26, 20}, {22, 27}, {12, 27}, {5, 19}, {6, 15}};
        Outlined(s, palm, 17);
        s.Fill(11, 12, 24, 24, RGB(0xF4, 0xF4, 0xF4));
        return {16, 16};
    }
    // The tool cursors: a cross-hair with a small sign of the tool beside it.
    Cross(s, 8, 8, 7);
    // The cross reaches column and row 16, so the signs are laid out from 17, with 15 pixels left
    // up to the sheet's edge.
    const int x = 17, y = 17;
    if (name == "CUR_CROP")
    {
        s.Fill(x + 2, y, x + 4, y + 12, kBlack);
        s.Fill(x + 2, y + 10, x + 14, y + 12, kBlack);
        s.Fill(x, y + 2, x + 12, y + 4, kBlack);
        s.Fill(x + 10, y + 2, x + 12, y + 14, kBlack);
    }
    else if (name == "CUR_FILL" || name == "CUR_GRADIENTFILL")
    {
        POINT can[] = {{x, y + 5}, {x + 6, y - 1}, {x + 12, y + 5}, {x + 6, y + 11}};
        Outlined(s, can, 4);
        if (name == "CUR_GRADIENTFILL")
            s.HGradient(x + 3, y + 5, x + 10, y + 7, kBlack, kWhite);
    }
    else if (name == "CUR_HORIZON")
    {
        POINT level[] = {{x - 2, y + 9}, {x + 13, y + 3}, {x + 14, y + 6}, {x - 1, y + 12}};
        Outlined(s, level, 4);
    }
    else if (name == "CUR_SKEWHORZ" || name == "CUR_SKEWVERT")
    {
        const bool h = name == "CUR_SKEWHORZ";
        POINT a[] = {h ? POINT{x, y + 4} : POINT{x + 4, y}, h ? POINT{x + 6, y} : POINT{x, y + 6},
                     h ? POINT{x + 6, y + 8} : POINT{x + 8, y + 6}};
        POINT b[] = {h ? POINT{x + 14, y + 10} : POINT{x + 10, y + 14},
                     h ? POINT{x + 8, y + 6} : POINT{x + 6, y + 8},
                     h ? POINT{x + 8, y + 14} : POINT{x + 14, y + 8}};
        Outlined(s, a, 3);
        Outlined(s, b, 3);
    }
    else if (name == "CUR_ALTERNATE_CURSOR" || name == "CUR_ALTERNATE_CURSOR_REFPOINT")
    {
        s.Fill(x, y, x + 10, y + 10, kWhite);
        s.Fill(x + 1, y + 1, x + 9, y + 9, kBlack);
        if (name == "CUR_ALTERNATE_CURSOR_REFPOINT")
            s.Disc(x + 2, y + 2, x + 8, y + 8, kWhite, kWhite);
    }
    else if (name.rfind("CUR_LC_", 0) == 0)
    {
        // the warp tools: a ring of the brush's reach, with the tool's sign in it
        s.Disc(x - 3, y - 3, x + 14, y + 14, kWhite, kWhite);
        s.Disc(x - 2, y - 2, x + 13, y + 13, kBlack, kBlack);
        s.Disc(x, y, x + 11, y + 11, kWhite, kWhite);
        // Seven is the length of the prefix, so CUR_LC_DENT gives DENT. A sign that no branch
        // knows throws instead of leaving an empty ring.
        const std::string sign = name.substr(7);
        const int cx = x + 5, cy = y + 5;
        if (sign == "DRAW")
            s.Fill(cx - 3, cy - 1, cx + 4, cy + 2, kBlack);
        else if (sign == "ROTATE_RIGHT" || sign == "ROTATE_LEFT")
        {
            s.Fill(cx - 3, cy - 3, cx + 4, cy - 2, kBlack);
            s.Fill(sign == "ROTATE_RIGHT" ? cx + 3 : cx - 3, cy - 3, sign == "ROTATE_RIGHT" ? cx + 4 : cx - 2,
                   cy + 3, kBlack);
        }
        else if (sign == "DENT" || sign == "BUMP")
            s.Disc(cx - 2, cy - 2, cx + 3, cy + 3, sign == "DENT" ? kBlack : kWhite, kBlack);
        else if (sign == "WAVE")
            for (int i = -3; i <= 3; ++i)
                s.Fill(cx + i, cy + ((i + 4) / 2 % 2 ? 1 : -1), cx + i + 1, cy + ((i + 4) / 2 % 2 ? 2 : 0),
                       kBlack);
        else if (sign == "EXPLODE")
            for (int i = -3; i <= 3; i += 3)
            {
                s.Fill(cx + i, cy - 3, cx + i + 1, cy - 1, kBlack);
                s.Fill(cx + i, cy + 2, cx + i + 1, cy + 4, kBlack);
            }
        else if (sign == "REMOVE")
            for (int i = -3; i <= 3; ++i)
            {
                s.Fill(cx + i, cy + i, cx + i + 1, cy + i + 1, kBlack);
                s.Fill(cx + i, cy - i, cx + i + 1, cy - i + 1, kBlack);
            }
        else if (sign != "GROW" && sign != "SHRINK")
            throw std::runtime_error("no cursor " + name);
    }
    else
        throw std::runtime_error("no cursor " + name);
    return {8, 8};
}

void Put16(std::string& out, unsigned v)
{
    // Low byte first, as the .cur format asks, whatever the machine's own order: 22 goes out as 16
    // 00 in hex.
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void Put32(std::string& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

void CursorSet::Write(const std::string& folder, const std::vector<std::string>& names)
{
    const std::string types = folder + "/CURSOR";
    std::filesystem::create_directories(types);
    for (const std::string& name : names)
    {
        Sheet s(kSize, kSize, kClear);
        const POINT hot = Draw(s, name);
        // GDI may hold drawing calls back in a batch, so they are flushed before Px reads the
        // pixels.
        GdiFlush();
        // The image: BITMAPINFOHEADER, 32-bit rows bottom-up, then the 1-bit AND mask.
        std::string dib;
        Put32(dib, 40);
        Put32(dib, kSize);
        // The height counts the colour rows and the mask rows together, so it is twice that of the
        // picture.
        Put32(dib, kSize * 2);
        Put16(dib, 1);
        Put16(dib, 32);
        Put32(dib, 0);
        Put32(dib, 0);
        for (int i = 0; i < 4; ++i)
            Put32(dib, 0);
        const uint32_t clear = 0xFF00FF;
        for (int y = kSize - 1; y >= 0; --y)
            for (int x = 0; x < kSize; ++x)
            {
                // Only the colour bytes count in the comparison. A pixel ends up either as four
                // zero bytes or with alpha 255, never in between.
                const uint32_t p = s.Px(x, y) & 0xFFFFFF;
                Put32(dib, p == clear ? 0u : (p | 0xFF000000u));
            }
        for (int y = kSize - 1; y >= 0; --y)
            for (int byte = 0; byte < kSize / 8; ++byte)
            {
                // The leftmost pixel takes the highest bit, and a set bit lets the screen show
                // through. A row is 4 bytes, already the multiple of four the format demands;
                // another kSize could need padding.
                unsigned bits = 0;
                for (int b = 0; b < 8; ++b)
                    if ((s.Px(byte * 8 + b, y) & 0xFFFFFF) == clear)
                        bits |= 0x80u >> b;
                dib += char(bits);
            }
        std::string file;
        Put16(file, 0);
        Put16(file, 2); // a cursor
        Put16(file, 1);
        file += char(kSize);
        file += char(kSize);
        file += char(0);
        file += char(0);
        // A cursor's directory entry holds the hot spot where an icon's has the planes and the bit
        // depth.
        Put16(file, unsigned(hot.x));
        Put16(file, unsigned(hot.y));
        Put32(file, unsigned(dib.size()));
        // The image starts after the 6-byte header and this one 16-byte entry. The size written
        // before it comes to 40 + 4096 + 128 = 4264 bytes.
        Put32(file, 6 + 16);
        file += dib;
        // Binary mode keeps newline translation from adding bytes to the image. The test after the
        // write also catches a file that could not be opened.
        std::ofstream out(types + "/" + name + ".cur", std::ios::binary);
        out << file;
        if (!out)
            throw std::runtime_error("cannot write the cursor " + name);
    }
}

} // namespace skingen
