/*
 * Fills a picture's text template and lays out texts for the printed page. BreakTextLines splits a
 * text into measured lines, and both MeasureTextBlock and DrawTextBlock go through it, so the
 * height computed and the lines drawn rest on the same breaks as long as they get the same text,
 * bounds and printer font. Extents and line heights stay in printer units until they are divided
 * by the scales.
 */
#include "LayoutText.h"

#include "FileDescBase.h"
#include "GFileName.h"
#include "Picture.h"
#include "PrintImgDef.h"
#include "RStr.h"
#include "text.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

constexpr int kDpiText = 50371;

GString ResolutionText(double horizontal, double vertical)
{
    // A horizontal value of 0 stands for no resolution; the vertical one is not looked at.
    if (horizontal == 0)
        return "-; -";
    return GString("\n") + GString(horizontal, 2) + "; " + GString(vertical, 2) + " " +
           LoadRStrGString(kDpiText);
}

// The measure of a text on the printer: how many bytes fit, each byte's cumulative extent and the
// whole extent.
struct Extent
{
    int fit = 0;
    std::vector<int> extents;
    SIZE size{0, 0};
};

Extent Measure(HDC printer, const char* text, int length, int limit)
{
    Extent e;
    // At least one element, so that the call gets a valid array for an empty text too; the size is
    // put right afterwards. Extents are filled in just for the bytes that fit, and the later ones
    // stay 0.
    e.extents.assign(size_t(std::max(length, 1)), 0);
    GetTextExtentExPointA(printer, text, length, limit, &e.fit, e.extents.data(), &e.size);
    e.extents.resize(size_t(length));
    return e;
}

// The length of the UTF-8 character that starts at text[0]; 1 for a byte that starts none.
int CharLength(const char* text, int available)
{
    const unsigned char c = static_cast<unsigned char>(text[0]);
    // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is
    // 14, so 3.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A character cut off by the end of the text counts as one byte, which keeps the loop below
    // from reading past it.
    if (n > available)
        return 1;
    for (int i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    return n;
}

} // namespace

GString ReplaceAll(const GString& text, const GString& pattern, const GString& replacement)
{
    // An empty pattern would not move from forward, and the loop could run without end.
    if (pattern.IsEmpty())
        return text;
    GString out;
    int from = 0;
    for (;;)
    {
        const int at = text.Find(pattern, from);
        if (at < 0)
            break;
        out += text.Mid(from, at - from);
        out += replacement;
        // Goes on behind the match, so matches do not overlap: "aa" in "aaa" is replaced once and
        // the last "a" stays.
        from = at + pattern.GetLength();
    }
    out += text.Mid(from);
    return out;
}

GString ExpandTabs(const GString& text)
{
    return ReplaceAll(text, "\t", "        ");
}

void ExpandItemText(PrintImgDef& item)
{
    GString name;
    GString path;
    GString size;
    GString depth;
    GString resolution;
    GString description;
    if (item.isOpenPicture)
    {
        // An open picture may be null: name and path then come from an empty file name, and size
        // and resolution stay empty.
        const GString fileName = item.picture ? item.picture->GetName() : GString();
        name = GFileName(fileName).GetFileName(true);
        path = fileName;
        if (item.picture)
        {
            size.Format("%dx%d", item.picture->GetWidth(), item.picture->GetHeight());
            resolution = ResolutionText(item.picture->GetResolutionX(), item.picture->GetResolutionY());
        }
        depth = "24";
    }
    else
    {
        name = GFileName(item.path).GetFileName(true);
        path = item.path;
        size.Format("%dx%d", item.info.width, item.info.height);
        depth = FileDescBase::ColorText(item.info.bitsPerPixel);
        resolution = ResolutionText(item.info.horizontalResolution, item.info.verticalResolution);
        description = item.description;
    }
    GString text = item.textTemplate;
    text = ReplaceAll(text, "<name>", name);
    text = ReplaceAll(text, "<path>", path);
    text = ReplaceAll(text, "<size>", size);
    text = ReplaceAll(text, "<colordepth>", depth);
    text = ReplaceAll(text, "<resolution>", resolution);
    // Being last, the description is not searched for the other marks, whereas a mark inside a
    // name or path is still replaced by the later steps.
    text = ReplaceAll(text, "<description>", description);
    item.text = ExpandTabs(text);
}

std::vector<LayoutTextLine> BreakTextLines(HDC printer, const GString& text, const RECT& bounds)
{
    std::vector<LayoutTextLine> lines;
    const char* data = text.GetData();
    const int length = text.GetLength();
    // Both edges count, so 0 to 99 is 100 wide; 64 bits keep the subtraction from overflowing.
    const int width = int(std::clamp<int64_t>(int64_t(bounds.right) - bounds.left + 1, INT_MIN, INT_MAX));
    int pos = 0;
    while (pos < length)
    {
        int end = pos;
        while (end < length && data[end] != '\n' && data[end] != '\r')
            ++end;
        const int lineLength = end - pos;
        LayoutTextLine line;
        int cut = lineLength;
        if (lineLength == 0)
        {
            // An empty line is as high as an "X".
            line.height = Measure(printer, "X", 1, 10000).size.cy;
        }
        else
        {
            Extent e = Measure(printer, data + pos, lineLength, width);
            line.height = e.size.cy;
            if (e.fit < lineLength)
            {
                int space = -1;
                // Starts at the first byte that does not fit, since a space there may end the
                // line: with "ab cd" and 2 bytes fitting, the cut is at 2. Position 0 is left out
                // because it would give an empty line.
                for (int j = e.fit; j >= 1; --j)
                    if (data[pos + j] == ' ')
                    {
                        space = j;
                        break;
                    }
                if (space > 0)
                    cut = space;
                else if (e.fit > 0)
                    cut = e.fit;
                else
                {
                    // Not even one character fits: it takes the line alone.
                    cut = CharLength(data + pos, lineLength);
                    line.oneByOne = true;
                    // Measured again with a wide limit, because the first call gave no extent for
                    // a character that did not fit.
                    const Extent alone = Measure(printer, data + pos, cut, 10000);
                    e.extents = alone.extents;
                }
            }
            line.text.assign(data + pos, size_t(cut));
            line.extents.assign(e.extents.begin(), e.extents.begin() + cut);
        }
        lines.push_back(std::move(line));
        pos += cut;
        // Spaces at a wrap are dropped before the line break is looked for, so trailing spaces do
        // not make an extra empty line. Spaces after a line break are kept as indentation.
        while (pos < length && data[pos] == ' ')
            ++pos;
        // A line feed and a carriage return next to each other, in either order, are one break.
        // Two equal ones leave an empty line, but a single break at the end of the text adds none.
        if (pos < length && data[pos] == '\n')
        {
            ++pos;
            if (pos < length && data[pos] == '\r')
                ++pos;
        }
        else if (pos < length && data[pos] == '\r')
        {
            ++pos;
            if (pos < length && data[pos] == '\n')
                ++pos;
        }
    }
    return lines;
}

int MeasureTextBlock(HDC printer, const GString& text, const RECT& bounds, double scaleY, double /*scaleX*/,
                     POINT /*start*/)
{
    // Summed as a double and truncated once: three lines of 50 at a scale of 4 give 37.5, so 41
    // with the 4 added.
    double height = 0;
    for (const LayoutTextLine& line : BreakTextLines(printer, text, bounds))
        height += line.height / scaleY;
    return int(height) + 4;
}

void DrawTextBlock(HDC out, const GString& text, double scaleY, double scaleX, const RECT& bounds,
                   HDC printer, POINT start)
{
    double offset = 0;
    for (const LayoutTextLine& line : BreakTextLines(printer, text, bounds))
    {
        if (!line.text.empty())
        {
            std::vector<INT> advances(line.text.size(), 0);
            if (!line.oneByOne)
            {
                int previous = 0;
                for (size_t i = 0; i < line.text.size(); ++i)
                {
                    // The extents are cumulative, so the difference is the byte's own width:
                    // extents 10 and 25 at a scale of 2 give advances of 5 and 8.
                    advances[i] = int(std::trunc((line.extents[i] - previous) / scaleX + 0.5));
                    previous = line.extents[i];
                }
            }
            ExtTextOutA(out, start.x, int(std::trunc(start.y + offset)), 0, nullptr, line.text.data(),
                        UINT(line.text.size()), advances.data());
        }
        // The offset stays unrounded, so rounding errors do not add up from line to line; empty
        // lines move it too.
        offset += line.height / scaleY;
    }
}
