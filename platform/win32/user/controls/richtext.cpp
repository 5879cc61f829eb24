/*
 * Holds rich text as two parallel arrays, one of code points and one of 16-bit indexes into a
 * shared table of formats. Edits go through Replace, which changes both arrays together, and
 * through Apply, which derives new formats from old ones and files them with Intern. RichFormat
 * translates between the table's entries and the caller's CHARFORMAT records, which ReadCharFormat
 * first checks and widens. Common and Utf8 read a range back out, and the two free functions
 * convert between UTF-8 and code points.
 */
#include "controls/richtext.h"

#include "font.h"

#include <algorithm>
#include <cstring>

namespace win32::controls
{

namespace
{
// The CFM_ mask bits and the CFE_ effect bits of these six have the same values, so one constant
// filters both dwMask and dwEffects. The automatic colour bits are left out because CFM_COLOR and
// CFM_BACKCOLOR govern them.
constexpr DWORD kEffectBits =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
// The table never outgrows the index kept per character; past that, new formats reuse the last.
constexpr size_t kMaxFormats = 0xFFFF;
} // namespace

void RichFormat::Apply(const CHARFORMAT2A& cf, bool second)
{
    const DWORD mask = cf.dwMask;
    // Only effects named in the mask change. With bold set here and a mask of CFM_ITALIC alone,
    // bold survives whatever dwEffects says about it.
    effects = (effects & ~(mask & kEffectBits)) | (cf.dwEffects & mask & kEffectBits);
    if (mask & CFM_COLOR)
    {
        effects = (effects & ~static_cast<DWORD>(CFE_AUTOCOLOR)) | (cf.dwEffects & CFE_AUTOCOLOR);
        color = cf.crTextColor;
    }
    // Heights are in twips, 20 to the point, so the clamp keeps fonts between 1 and 1638 points.
    if (mask & CFM_SIZE)
        height = std::clamp<LONG>(cf.yHeight, 20, 1638 * 20);
    if (mask & CFM_OFFSET)
        offset = cf.yOffset;
    if (mask & CFM_CHARSET)
        charset = cf.bCharSet;
    if (mask & CFM_FACE)
    {
        // The bounded length lets a name that fills the whole array without a terminator be read
        // without running past it.
        face.assign(cf.szFaceName, strnlen(cf.szFaceName, sizeof cf.szFaceName));
        pitch = cf.bPitchAndFamily;
    }
    if (!second)
        return;
    // Weight comes after the effect bits, so it wins when a record names both CFM_BOLD and
    // CFM_WEIGHT. Only bold or not is kept: 600 and above turns it on, and Write later gives back
    // 700 or 400.
    if (mask & CFM_WEIGHT)
        effects =
            cf.wWeight >= FW_SEMIBOLD ? (effects | CFE_BOLD) : (effects & ~static_cast<DWORD>(CFE_BOLD));
    if (mask & CFM_BACKCOLOR)
    {
        effects = (effects & ~static_cast<DWORD>(CFE_AUTOBACKCOLOR)) | (cf.dwEffects & CFE_AUTOBACKCOLOR);
        back = cf.crBackColor;
    }
}

void RichFormat::Write(CHARFORMAT2A& cf, bool second) const
{
    // Neither cbSize nor dwMask is written, so the caller fills those in.
    cf.dwEffects = effects & (kEffectBits | CFE_AUTOCOLOR | (second ? CFE_AUTOBACKCOLOR : 0));
    cf.yHeight = height;
    cf.yOffset = offset;
    cf.crTextColor = color;
    cf.bCharSet = charset;
    cf.bPitchAndFamily = pitch;
    std::memset(cf.szFaceName, 0, sizeof cf.szFaceName);
    // At most one byte less than the array is copied over the zeroed name, which keeps it
    // terminated.
    std::memcpy(cf.szFaceName, face.data(), std::min(face.size(), sizeof cf.szFaceName - 1));
    if (!second)
        return;
    cf.wWeight = (effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    cf.crBackColor = back;
}

DWORD RichFormat::Alike(const RichFormat& o) const
{
    // XOR leaves a one where the effects differ, so its complement marks the ones that agree. If
    // only italic differs, every bit of kEffectBits but CFM_ITALIC stays.
    DWORD mask = kEffectBits & ~(effects ^ o.effects);
    if (color == o.color && ((effects ^ o.effects) & CFE_AUTOCOLOR) == 0)
        mask |= CFM_COLOR;
    if (back == o.back && ((effects ^ o.effects) & CFE_AUTOBACKCOLOR) == 0)
        mask |= CFM_BACKCOLOR;
    if (((effects ^ o.effects) & CFE_BOLD) == 0)
        mask |= CFM_WEIGHT;
    if (height == o.height)
        mask |= CFM_SIZE;
    if (offset == o.offset)
        mask |= CFM_OFFSET;
    if (charset == o.charset)
        mask |= CFM_CHARSET;
    if (face == o.face && pitch == o.pitch)
        mask |= CFM_FACE;
    return mask;
}

bool ReadCharFormat(const void* record, CHARFORMAT2A& out, bool& second)
{
    out = {};
    if (!record)
        return false;
    UINT size = 0;
    // The size is read alone first, since it decides how many bytes of the caller's record may be
    // copied. For the shorter record the extra members of out stay zero, and on failure second is
    // left untouched.
    std::memcpy(&size, record, sizeof size);
    if (size == sizeof(CHARFORMAT2A))
        second = true;
    else if (size == sizeof(CHARFORMATA))
        second = false;
    else
        return false;
    std::memcpy(&out, record, size);
    return true;
}

RichText::RichText()
{
    // Entry 0 is the default format. Intern starts its search for reusable slots at 1, so this
    // entry keeps its value.
    m_table.emplace_back();
}

int RichText::Intern(const RichFormat& format)
{
    for (size_t i = 0; i < m_table.size(); ++i)
        if (m_table[i] == format)
            return static_cast<int>(i);
    // With at most 65535 entries the highest index is 65534, which fits the uint16_t kept per
    // character.
    if (m_table.size() >= kMaxFormats)
    {
        // Formats no character uses any more make room before the table gives up.
        std::vector<bool> used(m_table.size());
        for (uint16_t f : m_format)
            used[f] = true;
        for (size_t i = 1; i < m_table.size(); ++i)
            if (!used[i])
            {
                m_table[i] = format;
                return static_cast<int>(i);
            }
        return static_cast<int>(m_table.size()) - 1;
    }
    m_table.push_back(format);
    return static_cast<int>(m_table.size()) - 1;
}

void RichText::Replace(int from, int to, std::u32string_view text, int format)
{
    // Clamping from first gives to a valid lower bound, so a reversed range becomes an empty one
    // and the call is a plain insertion.
    from = std::clamp(from, 0, Length());
    to = std::clamp(to, from, Length());
    m_text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), text);
    // The same span is erased and refilled in both arrays, which must keep equal lengths.
    // Replacing [2, 5) of ten characters with two leaves nine in each.
    m_format.erase(m_format.begin() + from, m_format.begin() + to);
    m_format.insert(m_format.begin() + from, text.size(), static_cast<uint16_t>(format));
}

void RichText::Apply(int from, int to, const CHARFORMAT2A& cf, bool second)
{
    from = std::clamp(from, 0, Length());
    to = std::clamp(to, from, Length());
    // Each distinct old format maps once to its new one.
    std::vector<int> mapped(m_table.size(), -1);
    for (int i = from; i < to; ++i)
    {
        const uint16_t old = m_format[i];
        if (old >= mapped.size())
            mapped.resize(old + 1, -1);
        if (mapped[old] < 0)
        {
            // The change is made on a copy, because characters outside the range may share this
            // entry and Intern may reallocate the table.
            RichFormat f = m_table[old];
            f.Apply(cf, second);
            mapped[old] = Intern(f);
        }
        m_format[i] = static_cast<uint16_t>(mapped[old]);
    }
}

DWORD RichText::Common(int from, int to, RichFormat& out) const
{
    from = std::clamp(from, 0, Length());
    to = std::clamp(to, from, Length());
    // An empty range has nothing to disagree about, so every bit is reported and out is not
    // written.
    if (from == to)
        return CFM_ALL2;
    out = FormatAt(from);
    DWORD mask = CFM_ALL2;
    int last = m_format[from];
    // Each format is compared with the first one and its differences are removed from the mask.
    // Runs of the same index are compared once, and the loop ends early when nothing is shared.
    for (int i = from + 1; i < to && mask; ++i)
        if (m_format[i] != last)
        {
            last = m_format[i];
            mask &= out.Alike(m_table[last]);
        }
    return mask;
}

std::string RichText::Utf8(int from, int to) const
{
    from = std::clamp(from, 0, Length());
    to = std::clamp(to, from, Length());
    return RichToUtf8(std::u32string_view(m_text).substr(from, to - from));
}

std::u32string RichFromUtf8(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\r' || c == '\n')
        {
            out.push_back(U'\r');
            i += (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        // The lead byte tells how many continuation bytes follow. Bytes from 0xF8 up would fall
        // into the 0xE0 case, so the next test resets them to none.
        int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0xF8)
            extra = 0;
        // The shift keeps just the payload bits of the lead byte. For C3 A9, extra is 1, 0xC3 &
        // 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = extra > 0;
        for (int k = 1; ok && k <= extra; ++k)
        {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // A sequence cut short or broken yields its lead byte alone and advances by one, so the
        // bytes after it are decoded afresh.
        if (extra > 0 && !ok)
        {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string RichToUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
    {
        // Each range takes one more byte than the one before. 0x20AC falls in the third and
        // becomes E2 82 AC. A '\r' goes out as it is, with no '\n' added.
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace win32::controls
