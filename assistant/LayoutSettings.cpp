/*
 * Loads the print layout settings from one section of an INI file and stores them back there.
 * Reading takes every number as text, parses it and brings units, distances, counts and alignments
 * into their ranges, so a damaged value cannot reach the layout as such. Writing stores the fields
 * unchecked under the same keys. The two sides have to agree on the key names, on the packed font
 * number and on the escaping of the default text.
 */
#include "LayoutSettings.h"

#include "GIniFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

const char* const kSection = "Print";

// The settings' numbers: the default when the key is missing or holds no number (decimal, or
// hexadecimal after "0x" for the integers).
int ReadNumber(const GIniFile& ini, const char* key, int def)
{
    // An empty default makes a missing key look like an empty value: no digits are consumed and
    // def is returned below.
    const GString text = ini.ReadString(kSection, key, "");
    const char* start = text.GetData();
    char* end = nullptr;
    // Reading start[1] stays inside the text, because start[0] is then '0' and not the terminator.
    const bool hex = start[0] == '0' && (start[1] == 'x' || start[1] == 'X');
    const long long value = std::strtoll(hex ? start + 2 : start, &end, hex ? 16 : 10);
    // Digits followed by other text still count, so "12abc" gives 12, while "0x" alone gives def.
    if (end == (hex ? start + 2 : start))
        return def;
    // Keeps the low 32 bits, so a packed value may stand in the file signed or unsigned:
    // 4294181888 and -785408 both give -785408.
    return int(uint32_t(value));
}

double ReadNumber(const GIniFile& ini, const char* key, double def)
{
    const GString text = ini.ReadString(kSection, key, "");
    const char* start = text.GetData();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // strtod also accepts "inf" and "nan" and turns an overflow into infinity; these take the
    // default too.
    return end == start || !std::isfinite(value) ? def : value;
}

bool ReadFlag(const GIniFile& ini, const char* key, bool def)
{
    return ReadNumber(ini, key, def ? 1 : 0) != 0;
}

int ReadUnit(const GIniFile& ini, const char* key)
{
    const int unit = ReadNumber(ini, key, 0);
    return unit == 0 || unit == 1 ? unit : 0;
}

// Not at least 0 (also not a number) gives 0; then at most the maximum.
double ReadDistance(const GIniFile& ini, const char* key, double def, double maximum)
{
    // With a maximum of 1000, -3 gives 0 and 1500 gives 1000; def is used just for a missing or
    // unreadable value.
    const double value = ReadNumber(ini, key, def);
    if (!(value >= 0))
        return 0;
    return std::min(value, maximum);
}

double ReadRaster(const GIniFile& ini, const char* key, int unit)
{
    // The default passes through the range as well, so a missing key gives 10 in millimetres but 4
    // in inches.
    const double value = ReadNumber(ini, key, 10.0);
    if (!(value >= LayoutSettings::RasterMin(unit)))
        return LayoutSettings::RasterMin(unit);
    return std::min(value, LayoutSettings::RasterMax(unit));
}

// Changes the style in place: the font fields that neither the face nor the packed number covers
// keep what the constructor gave them.
void ReadStyle(const GIniFile& ini, LayoutTextStyle& style, const char* prefix, int defaultAttr,
               int defaultAlign)
{
    const GString name(prefix);
    style.SetFaceName(ini.ReadString(kSection, name + "Font", "Arial").GetData());
    style.DecodeAttr(ReadNumber(ini, (name + "Attr").GetData(), defaultAttr));
    style.color = COLORREF(ReadNumber(ini, (name + "Color").GetData(), 0));
    // An alignment outside the enum goes to the nearer end: -1 becomes left, 7 becomes right.
    style.alignment = std::clamp(ReadNumber(ini, (name + "Align").GetData(), defaultAlign), 0, 2);
}

void WriteStyle(GIniFile& ini, const LayoutTextStyle& style, const char* prefix)
{
    const GString name(prefix);
    ini.WriteString(kSection, name + "Font", style.font.lfFaceName);
    ini.WriteInt(kSection, name + "Attr", style.EncodeAttr());
    ini.WriteInt(kSection, name + "Color", int(style.color));
    ini.WriteInt(kSection, name + "Align", style.alignment);
}

// The defaults of the style keys: height -12 or -18 in the upper half, weight 400.
constexpr int kSubAttr = -785408;
// Packed as EncodeAttr does it: -18 * 65536 + 4 * 256 = -1178624, and -12 * 65536 + 4 * 256 =
// -785408 for the constant before.
constexpr int kHeaderAttr = -1178624;

} // namespace

// The defaults here repeat the member initialisers in the struct, so both have to be changed
// together.
void LayoutSettings::Read(const GIniFile& ini)
{
    // Each unit first: the values' ranges depend on it.
    rasterUnit = ReadUnit(ini, "RasterUnit");
    rasterWidth = ReadRaster(ini, "RasterWidth", rasterUnit);
    rasterHeight = ReadRaster(ini, "RasterHeight", rasterUnit);
    rasterShow = ReadFlag(ini, "RasterShow", true);
    rasterAlign = ReadFlag(ini, "RasterAlign", false);
    borderUnit = ReadUnit(ini, "BorderUnit");
    borderLeft = ReadDistance(ini, "BorderLeft", 8.0, BorderMax(borderUnit));
    borderTop = ReadDistance(ini, "BorderTop", 8.0, BorderMax(borderUnit));
    borderRight = ReadDistance(ini, "BorderRight", 8.0, BorderMax(borderUnit));
    borderBottom = ReadDistance(ini, "BorderBottom", 8.0, BorderMax(borderUnit));
    orderLines = std::clamp(ReadNumber(ini, "OrderLines", 2), 1, 8);
    orderColumns = std::clamp(ReadNumber(ini, "OrderColumns", 2), 1, 8);
    orderUnit = ReadUnit(ini, "OrderUnit");
    orderHorz = ReadDistance(ini, "OrderHorz", 8.0, OrderMax(orderUnit));
    orderVert = ReadDistance(ini, "OrderVert", 20.0, OrderMax(orderUnit));
    defaultText = UnescapeLines(ini.ReadString(kSection, "DefaultText", ""));
    ReadStyle(ini, sub, "Sub", kSubAttr, LayoutTextStyle::AlignLeft);
    ReadStyle(ini, header, "Header", kHeaderAttr, LayoutTextStyle::AlignCenter);
    ReadStyle(ini, footer, "Footer", kHeaderAttr, LayoutTextStyle::AlignCenter);
}

// The order of the keys is free, since Read looks them up by name.
void LayoutSettings::Write(GIniFile& ini) const
{
    ini.WriteDouble(kSection, "RasterWidth", rasterWidth);
    ini.WriteDouble(kSection, "RasterHeight", rasterHeight);
    ini.WriteInt(kSection, "RasterUnit", rasterUnit);
    ini.WriteBool(kSection, "RasterShow", rasterShow);
    ini.WriteBool(kSection, "RasterAlign", rasterAlign);
    ini.WriteDouble(kSection, "BorderLeft", borderLeft);
    ini.WriteDouble(kSection, "BorderTop", borderTop);
    ini.WriteDouble(kSection, "BorderRight", borderRight);
    ini.WriteDouble(kSection, "BorderBottom", borderBottom);
    ini.WriteInt(kSection, "BorderUnit", borderUnit);
    ini.WriteInt(kSection, "OrderLines", orderLines);
    ini.WriteInt(kSection, "OrderColumns", orderColumns);
    ini.WriteDouble(kSection, "OrderHorz", orderHorz);
    ini.WriteDouble(kSection, "OrderVert", orderVert);
    ini.WriteInt(kSection, "OrderUnit", orderUnit);
    ini.WriteString(kSection, "DefaultText", EscapeLines(defaultText));
    WriteStyle(ini, sub, "Sub");
    WriteStyle(ini, header, "Header");
    WriteStyle(ini, footer, "Footer");
}

// The backslash is escaped as well; otherwise a typed backslash followed by an n would come back
// as a line feed.
GString LayoutSettings::EscapeLines(const GString& text)
{
    GString out;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        const char c = text[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

GString LayoutSettings::UnescapeLines(const GString& text)
{
    GString out;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        const char c = text[i];
        // A backslash at the very end has no partner and is kept as it is.
        if (c == '\\' && i + 1 < text.GetLength())
        {
            const char next = text[i + 1];
            // Before another character the backslash stays, and that character is handled in the
            // next turn.
            if (next == 'n' || next == 'r' || next == '\\')
            {
                out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
                // Skips the second character of the pair, so that an escaped backslash does not
                // form a new pair with the n after it.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
