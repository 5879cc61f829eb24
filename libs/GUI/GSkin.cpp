/*
 * Turns a descriptor's text entries into numbers and bitmaps cut from one decoded sheet, and
 * answers lookups by name. The constructor gives the image source a callback; inside it
 * ReadSections walks the four sections, parses the entries with ParseInt or ScanInts, cuts with
 * Cut and files the pieces with Store. The sheet's pixels are valid only during that callback, so
 * all cutting has to happen there. A piece entry that does not parse or fit is dropped without
 * disturbing the others.
 */
#include "GSkin.h"

#include "GImageSource.h"
#include "GRect.h"
#include "GSkinDescriptor.h"
#include "GStream.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
// Stores the value under the name; a value it replaces is destroyed.
template <class Map, class Value> void Store(Map& map, const GString& name, Value* value)
{
    auto found = map.find(name);
    if (found == map.end())
    {
        map.emplace(name, value);
        return;
    }
    // Overwriting the pointer alone would leak the old piece. With a repeated name the last valid
    // entry wins.
    delete found->second;
    found->second = value;
}

// Cuts the rectangle of size w x h at (x, y); none unless it lies wholly inside the image and is
// not empty.
GBitmap* Cut(const GSkin::Sheet& sheet, int64_t x, int64_t y, int64_t w, int64_t h)
{
    // The 64-bit arguments keep x + w from wrapping before it is compared: x = 2147483647 with w =
    // 10 would turn negative in 32 bits.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > sheet.width || y + h > sheet.height)
        return nullptr;
    return new GBitmap(
        sheet.pixels, sheet.width,
        GRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h)));
}

// Calls read(name, text) for every child of the top-level node named section that has a value.
template <class Read> void ForEachEntry(const GSkinDescriptor& descriptor, const char* section, Read read)
{
    const TiXmlNode* node = descriptor.FirstChild(section);
    if (!node)
        return;
    for (const TiXmlNode* entry = node->FirstChild(); entry; entry = entry->NextSibling())
    {
        const TiXmlNode* value = entry->FirstChild();
        // XML comments between the entries have no child either, so they are passed over here too.
        if (!value)
            continue;
        read(GString(entry->Value()), value->Value());
    }
}

// An integer is hexadecimal after "0x", otherwise read like the standard decimal conversion
// (every text gives some number).
int ParseInt(const GString& text)
{
    // Going through unsigned keeps all 32 bits, so "0xFFFFFFFF" gives -1. The prefix needs a
    // lower-case x: "0X10" is read as decimal and gives 0.
    const char* data = text.GetData();
    if (text.GetLength() > 1 && data[0] == '0' && data[1] == 'x')
        return static_cast<int>(static_cast<unsigned int>(std::strtoul(data + 2, nullptr, 16)));
    return static_cast<int>(std::strtol(data, nullptr, 10));
}

// How many numbers of the pattern the text yields: each "%d" takes optional blanks, a sign and
// digits; every other character must stand exactly as written.
int ScanInts(const char* text, const char* pattern, int* values, int maxValues)
{
    // Stops at the first mismatch and returns what was read so far, so callers judge an entry by
    // the count alone. Text after the last number goes unnoticed: "(1,2,3,4" without its bracket
    // still yields 4.
    int count = 0;
    const char* p = pattern;
    const char* t = text;
    while (*p)
    {
        if (p[0] == '%' && p[1] == 'd')
        {
            if (count >= maxValues)
                break;
            while (std::isspace(static_cast<unsigned char>(*t)))
                ++t;
            bool negative = false;
            if (*t == '+' || *t == '-')
                negative = *t++ == '-';
            if (!std::isdigit(static_cast<unsigned char>(*t)))
                break;
            // Saturate, so that a long run of digits cannot overflow.
            int64_t number = 0;
            while (std::isdigit(static_cast<unsigned char>(*t)))
            {
                // Growth stops at the first value of INT32_MAX or more, at most 21474836469, which
                // int64_t holds. The remaining digits are still consumed, so that text and pattern
                // stay in step.
                if (number < INT32_MAX)
                    number = number * 10 + (*t - '0');
                ++t;
            }
            if (number > INT32_MAX)
                number = INT32_MAX;
            values[count++] = static_cast<int>(negative ? -number : number);
            p += 2;
            continue;
        }
        if (*t != *p)
            break;
        ++t;
        ++p;
    }
    return count;
}
} // namespace

GSkin::GSkin(const GSkinDescriptor& descriptor, GStream& image, GImageSource* source)
{
    if (!source)
        return;
    // The pieces are cut straight out of the decoded picture: no copy of the whole sheet.
    source->UseJpeg(image,
                    [&](const unsigned char* pixels, int width, int height)
                    {
                        if (pixels && width > 0 && height > 0)
                            ReadSections(descriptor, Sheet{pixels, width, height});
                    });
}

GSkin::~GSkin() = default;

void GSkin::ReadSections(const GSkinDescriptor& descriptor, const Sheet& picture)
{
    ForEachEntry(descriptor, "IntValues",
                 [&](const GString& name, const char* text) { m_intValues[name] = ParseInt(GString(text)); });

    // A snippet is left, top, right, bottom, the last two exclusive: "(10,20,30,25)" is 20 wide
    // and 5 high. Reversed edges give a negative size, which Cut refuses.
    ForEachEntry(descriptor, "Snippets",
                 [&](const GString& name, const char* text)
                 {
                     int v[4];
                     if (ScanInts(text, "(%d,%d,%d,%d)", v, 4) != 4)
                         return;
                     if (GBitmap* snippet =
                             Cut(picture, v[0], v[1], int64_t(v[2]) - v[0], int64_t(v[3]) - v[1]))
                         Store(m_snippets, name, snippet);
                 });

    // The first pair is the size shared by all states, the following pairs are the positions of
    // the five states. Positions left out stay (0,0): "(16,16):(0,0)(16,0)" yields 6 numbers, so
    // state 1 is cut at (16,0) and states 2 to 4 at the sheet's corner. An odd count means half a
    // pair and drops the entry.
    ForEachEntry(descriptor, "ButtonPhases",
                 [&](const GString& name, const char* text)
                 {
                     int v[12] = {};
                     const int count = ScanInts(text, "(%d,%d):(%d,%d)(%d,%d)(%d,%d)(%d,%d)(%d,%d)", v, 12);
                     if (count < 4 || count % 2 != 0)
                         return;
                     // Held here until all five cuts have succeeded, so that the early return
                     // frees those already made.
                     std::unique_ptr<GBitmap> images[GButtonPhases::StateCount];
                     for (int i = 0; i < GButtonPhases::StateCount; ++i)
                     {
                         images[i].reset(Cut(picture, v[2 + 2 * i], v[3 + 2 * i], v[0], v[1]));
                         if (!images[i])
                             return;
                     }
                     Store(m_buttonPhases, name,
                           new GButtonPhases(images[0].release(), images[1].release(), images[2].release(),
                                             images[3].release(), images[4].release()));
                 });

    ForEachEntry(descriptor, "BorderPhases",
                 [&](const GString& name, const char* text)
                 {
                     int v[6] = {};
                     const int count = ScanInts(text, "(%d,%d):(%d,%d)(%d,%d)", v, 6);
                     if (count != 4 && count != 6)
                         return;
                     // With a single position, count 4, the inactive picture is cut at (0,0).
                     std::unique_ptr<GBitmap> active(Cut(picture, v[2], v[3], v[0], v[1]));
                     std::unique_ptr<GBitmap> inactive(Cut(picture, v[4], v[5], v[0], v[1]));
                     if (active && inactive)
                         Store(m_borderPhases, name, new GBorderPhases(active.release(), inactive.release()));
                 });
}

int GSkin::GetIntValue(const GString& name) const
{
    // Unlike operator[], find adds no entry for an unknown name. A stored 0 cannot be told from a
    // missing value.
    auto found = m_intValues.find(name);
    return found == m_intValues.end() ? 0 : found->second;
}

GBitmap* GSkin::GetSnippet(const GString& name) const
{
    auto found = m_snippets.find(name);
    return found == m_snippets.end() ? nullptr : found->second;
}

GButtonPhases* GSkin::GetButtonPhases(const GString& name) const
{
    auto found = m_buttonPhases.find(name);
    return found == m_buttonPhases.end() ? nullptr : found->second;
}

GBorderPhases* GSkin::GetBorderPhases(const GString& name) const
{
    auto found = m_borderPhases.find(name);
    return found == m_borderPhases.end() ? nullptr : found->second;
}
