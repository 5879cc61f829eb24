/*
 * Turns a LOGFONTA into a sized FreeType face with Windows-style metrics and renders its glyphs as
 * 8-bit coverage. Get looks for a live font under a normalized key, or constructs one and calls
 * Open, which settles the face, the pixels per em and the TEXTMETRIC. Glyphs come later, on
 * demand: GlyphFor calls MakeGlyph for a new code point, which picks the main or the fallback face
 * and calls Render, and BitmapOf hands out the kept coverage or renders again. The FreeType
 * library, the font map and the list of recent fonts are shared by the whole process and rely on
 * FontLock.
 */
#include "realizedfont.h"

#include "fontlibs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

namespace win32
{
namespace
{

// Sizes beyond this many pixels an em are drawn at this size: glyph bitmaps grow with the square.
constexpr int64_t kMaxPpem = 4096;
// Glyph bitmaps up to this many pixels are kept; larger ones are rendered on every use.
constexpr int kCachedPixels = 128 * 128;
// Past this many distinct characters beyond Latin-1 a font forgets its glyphs and starts over.
constexpr size_t kMaxOtherGlyphs = 8192;
// A height of 0 asks for the default size: this cell height.
constexpr int kDefaultCellHeight = 16;

// Null when FreeType cannot be initialized. That result is kept as well, so it is not tried again,
// and fonts then open without a face.
FT_Library Library()
{
    // Made once and kept for the process: faces may be freed during exit.
    static FT_Library library = []
    {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return library;
}

// Converts font design units to whole pixels, rounding to the nearest: 1854 units at 16 pixels and
// 2048 units an em are 14.48, so 14. upem must not be 0; Open sees to that.
long Scale(long units, int ppem, int upem)
{
    return std::lround(double(units) * ppem / upem);
}

using FontKey = std::tuple<LONG, LONG, LONG, LONG, BYTE, BYTE, BYTE, BYTE, BYTE, std::string>;

FontKey KeyOf(const LOGFONTA& lf)
{
    // The name may fill all LF_FACESIZE bytes without a terminator, hence strnlen. Only ASCII
    // letters are lowered, so "Arial" and "ARIAL" share one font.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    for (char& c : face)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    // Quality counts only as monochrome or not, the one distinction Open draws from it, so other
    // smoothing values share a font.
    const bool mono = lf.lfQuality == NONANTIALIASED_QUALITY;
    // Whole turns drop out of the escapement: 3900 gives the same key as 300. The sign stays, so
    // -300 and 3300 are separate fonts.
    return FontKey(lf.lfHeight, lf.lfWidth, lf.lfEscapement % 3600, lf.lfWeight, lf.lfItalic, lf.lfUnderline,
                   lf.lfStrikeOut, BYTE(mono), lf.lfPitchAndFamily, face);
}

} // namespace

// Recursive because Get holds it while KeepRecent may drop the last reference to a font, whose
// destructor locks it again; a plain mutex would deadlock there.
std::recursive_mutex& FontLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex; // outlives every font
    return *lock;
}

// Owns one FT_Face; the null test covers a face that never opened. Destroying it calls into
// FreeType, so FontLock must be held at that moment.
struct RealizedFont::Face
{
    FT_Face face = nullptr;
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
    }
};

namespace
{

// The fonts used last stay realized, glyphs and all, after their last handle is deleted: windows
// and dialogs make their font anew each time they open, and would render every glyph again.
constexpr size_t kKeptFonts = 16;

// Moves the font to the front of a most-recently-used list and drops the entry at the end once
// there are more than kKeptFonts. A font already listed is taken out first, so it fills one place
// however often it is asked for. The dropped entry may be the last reference, which destroys that
// font right here; the caller must hold FontLock.
void KeepRecent(const std::shared_ptr<RealizedFont>& font)
{
    // Never destroyed: the fonts must not outlive FreeType at exit.
    static auto* kept = new std::vector<std::shared_ptr<RealizedFont>>;
    std::vector<std::shared_ptr<RealizedFont>>& recent = *kept;
    const auto it = std::find(recent.begin(), recent.end(), font);
    if (it != recent.end())
        recent.erase(it);
    recent.insert(recent.begin(), font);
    if (recent.size() > kKeptFonts)
        recent.pop_back();
}

} // namespace

// The map holds weak references and so keeps no font alive by itself: a hit counts only if lock()
// still yields a font. An expired entry is treated as a miss and replaced under the same key.
std::shared_ptr<RealizedFont> RealizedFont::Get(const LOGFONTA& lf)
{
    std::lock_guard<std::recursive_mutex> guard(FontLock());
    static std::map<FontKey, std::weak_ptr<RealizedFont>> cache;
    const FontKey key = KeyOf(lf);
    if (auto it = cache.find(key); it != cache.end())
        if (std::shared_ptr<RealizedFont> font = it->second.lock())
        {
            KeepRecent(font);
            return font;
        }
    // The constructor is private, out of reach of make_shared. Open runs before the font enters
    // the map, so nothing half made is cached if it throws.
    std::shared_ptr<RealizedFont> font(new RealizedFont(lf));
    font->Open();
    // Forget fonts nobody uses any more before adding one.
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    cache[key] = font;
    KeepRecent(font);
    return font;
}

RealizedFont::RealizedFont(const LOGFONTA& lf) : m_lf(lf)
{
    // A caller's name may lack its terminator, and Open passes the array on as a C string.
    m_lf.lfFaceName[LF_FACESIZE - 1] = 0;
}

// The last reference may be dropped by code that does not hold the lock, so it is taken here. The
// members are emptied by hand because their own destructors run after the guard has let go, and
// freeing a face needs the lock.
RealizedFont::~RealizedFont()
{
    std::lock_guard<std::recursive_mutex> guard(FontLock());
    m_latin = {};
    m_others.clear();
    m_face.reset();
    m_fallback.reset();
}

// Works in a fixed order: face first, then its design-unit metrics, then the pixel size derived
// from them, and last the TEXTMETRIC and line positions. Without a face the defaults below take
// the place of the font's values, so metrics exist all the same.
void RealizedFont::Open()
{
    const int weight = m_lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(m_lf.lfWeight, 1000);
    const bool wantBold = weight >= FW_SEMIBOLD;
    const bool wantItalic = m_lf.lfItalic != 0;
    // The low two bits hold the pitch and the high four the family; either can ask for a
    // fixed-width face.
    const bool fixed =
        (m_lf.lfPitchAndFamily & 3) == FIXED_PITCH || (m_lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    m_mono = m_lf.lfQuality == NONANTIALIASED_QUALITY;
    // Escapement counts tenths of a degree: 900 becomes π/2.
    m_angle = double(m_lf.lfEscapement % 3600) * std::numbers::pi / 1800.0;

    FT_Library lib = Library();
    m_file = MatchFontFile(m_lf.lfFaceName, weight, wantItalic, fixed);
    auto open = [&](const FontFile& file) -> std::unique_ptr<Face>
    {
        auto face = std::make_unique<Face>();
        // A face that opens but holds no scalable outlines is refused too; the unique_ptr closes
        // it on return.
        if (!lib || file.path.empty() || FT_New_Face(lib, file.path.c_str(), file.index, &face->face) != 0 ||
            !FT_IS_SCALABLE(face->face))
            return nullptr;
        return face;
    };
    m_face = open(m_file);
    if (!m_face)
    {
        // Second try without the name, keeping weight, slant and pitch, so that an unusable match
        // still ends in some face.
        m_file = MatchFontFile("", weight, wantItalic, fixed);
        m_face = open(m_file);
    }
    // Style is synthesized only where the file lacks it. This has to follow the second match,
    // which may have replaced m_file.
    m_synthBold = wantBold && !m_file.bold;
    m_synthItalic = wantItalic && !m_file.italic;

    // Vertical metrics come from the Windows ascent and descent of the face, as GDI's do.
    int upem = 2048;
    // Defaults in design units for a font without a face. The underline values and the strike-out
    // thickness also stay when a face gives none of its own.
    long winA = 1854, winD = 434, lineGap = 67, avgWidth = 904, maxAdvance = 2048;
    long ulPos = -217, ulSize = 150, strikePos = 530, strikeSize = 102;
    bool fixedWidth = fixed;
    if (m_face)
    {
        FT_Face f = m_face->face;
        upem = f->units_per_EM > 0 ? f->units_per_EM : 2048;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
        winA = f->ascender;
        winD = -f->descender;
        // FreeType marks a missing OS/2 table with version 0xFFFF. Without usable Windows values
        // the face's ascender and descender stand, the latter negated above because it is negative
        // below the baseline.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
        {
            winA = os2->usWinAscent;
            winD = os2->usWinDescent;
        }
        // The sum is a divisor further down, so a useless one is replaced by a four to one split:
        // 800 and 200 for an em of 1000 units.
        if (winA + winD <= 0)
        {
            winA = upem * 4 / 5;
            winD = upem / 5;
        }
        // What the hhea line height has beyond the Windows cell becomes external leading: 1854 +
        // 434 + 67 against a cell of 2288 leaves 67. A negative rest counts as 0.
        lineGap =
            hhea ? std::max<long>(0, long(hhea->Ascender) - hhea->Descender + hhea->Line_Gap - (winA + winD))
                 : 0;
        avgWidth = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
        maxAdvance = f->max_advance_width > 0 ? f->max_advance_width : upem;
        if (f->underline_thickness > 0)
        {
            ulPos = f->underline_position;
            ulSize = f->underline_thickness;
        }
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0)
        {
            strikePos = os2->yStrikeoutPosition;
            strikeSize = os2->yStrikeoutSize;
        }
        else
            strikePos = winA * 2 / 7;
        fixedWidth = FT_IS_FIXED_WIDTH(f);
    }

    // Widened to 64 bits because negating the smallest LONG would overflow.
    const int64_t height = m_lf.lfHeight == 0 ? kDefaultCellHeight : int64_t(m_lf.lfHeight);
    long ascent, descent;
    if (height < 0)
    {
        // A character height: the em is that many pixels.
        m_ppemY = int(std::clamp<int64_t>(-height, 1, kMaxPpem));
        // With the default metrics a height of -16 gives ascent 14 and descent 3: a cell of 17
        // with an internal leading of 1.
        ascent = Scale(winA, m_ppemY, upem);
        descent = Scale(winD, m_ppemY, upem);
    }
    else
    {
        // A cell height: ascent and descent share it.
        const int64_t cell = std::min<int64_t>(height, kMaxPpem * 2);
        // The em is derived from the cell: 16 rows with the default metrics give 16 × 2048 / 2288
        // = 14.3, so 14 pixels an em, with ascent 13 and descent 3.
        m_ppemY =
            int(std::clamp<int64_t>(std::llround(double(cell) * upem / double(winA + winD)), 1, kMaxPpem));
        ascent = std::lround(double(cell) * winA / double(winA + winD));
        // Taken as the remainder, not rounded by itself, so that the two add up to the cell
        // exactly.
        descent = long(cell) - ascent;
    }
    m_ppemX = m_ppemY;
    // A width asks for that average character width, whatever its sign, and stretches the em
    // horizontally only: 8 pixels with an average of 904 in 2048 units give 18.
    if (m_lf.lfWidth != 0)
    {
        const int64_t width = std::abs(int64_t(m_lf.lfWidth));
        m_ppemX =
            int(std::clamp<int64_t>(std::llround(double(width) * upem / double(avgWidth)), 1, kMaxPpem));
    }
    if (m_face)
        FT_Set_Pixel_Sizes(m_face->face, FT_UInt(m_ppemX), FT_UInt(m_ppemY));

    m_tm.tmAscent = ascent;
    m_tm.tmDescent = descent;
    m_tm.tmHeight = ascent + descent;
    m_tm.tmInternalLeading = std::max<LONG>(0, m_tm.tmHeight - m_ppemY);
    m_tm.tmExternalLeading = Scale(lineGap, m_ppemY, upem);
    m_tm.tmAveCharWidth = std::max<LONG>(1, Scale(avgWidth, m_ppemX, upem));
    m_tm.tmMaxCharWidth = std::max<LONG>(1, Scale(maxAdvance, m_ppemX, upem));
    m_tm.tmWeight = m_file.bold && !wantBold ? FW_BOLD : weight; // a heavy face by name
    m_tm.tmOverhang = 0;
    m_tm.tmDigitizedAspectX = 96;
    m_tm.tmDigitizedAspectY = 96;
    m_tm.tmFirstChar = 0x1E;
    m_tm.tmLastChar = 0xFF;
    m_tm.tmDefaultChar = 0x1F;
    m_tm.tmBreakChar = 0x20;
    m_tm.tmItalic = wantItalic ? 0xFF : 0;
    m_tm.tmUnderlined = m_lf.lfUnderline ? 0xFF : 0;
    m_tm.tmStruckOut = m_lf.lfStrikeOut ? 0xFF : 0;
    int family = m_lf.lfPitchAndFamily & 0xF0;
    // A family named by the caller wins; otherwise the face decides. "Sans" is ruled out because
    // "Sans Serif" contains "Serif" as well.
    if (family == FF_DONTCARE)
    {
        const bool serif = m_file.family.find("Serif") != std::string::npos &&
                           m_file.family.find("Sans") == std::string::npos;
        family = fixedWidth ? FF_MODERN : serif ? FF_ROMAN : FF_SWISS;
    }
    // TMPF_FIXED_PITCH means the reverse of its name in Windows: it is set for fonts of variable
    // pitch.
    m_tm.tmPitchAndFamily = BYTE(family | (fixedWidth ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
    m_tm.tmCharSet = m_lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : m_lf.lfCharSet;

    // Underline and strike-out stay inside the cell.
    m_underlineThickness = int(std::max<long>(1, Scale(ulSize, m_ppemY, upem)));
    // The font counts upwards and the offset downwards, so the sign turns. The position is the
    // middle of the stroke, hence the half thickness taken off. At 16 pixels an em the defaults
    // give thickness 1 and offset 2.
    m_underlineOffset = int(Scale(-ulPos, m_ppemY, upem) - m_underlineThickness / 2);
    // The upper bound is held at 1 or more, since std::clamp requires that it not lie below the
    // lower one.
    m_underlineOffset =
        std::clamp<int>(m_underlineOffset, 1, std::max<int>(1, int(descent) - m_underlineThickness));
    m_strikeThickness = int(std::max<long>(1, Scale(strikeSize, m_ppemY, upem)));
    m_strikeOffset = -int(Scale(strikePos, m_ppemY, upem));
}

// Opens the default face when a character is first missing, at the sizes Open settled. The attempt
// is noted before it is made, so a failure is not repeated for each missing character. The main
// face's own file is not opened a second time.
RealizedFont::Face* RealizedFont::FallbackFace()
{
    if (!m_fallbackTried)
    {
        m_fallbackTried = true;
        const FontFile file = MatchFontFile("", FW_NORMAL, false, false);
        auto face = std::make_unique<Face>();
        if (Library() && !file.path.empty() && file.path != m_file.path &&
            FT_New_Face(Library(), file.path.c_str(), file.index, &face->face) == 0 &&
            FT_IS_SCALABLE(face->face))
        {
            FT_Set_Pixel_Sizes(face->face, FT_UInt(m_ppemX), FT_UInt(m_ppemY));
            m_fallback = std::move(face);
        }
    }
    return m_fallback.get();
}

// Forgets all the glyphs beyond Latin-1 at once, as the map records no order of use. Clearing
// frees the glyphs themselves, so no reference from GlyphFor may be in use across it.
void RealizedFont::Trim()
{
    if (m_others.size() > kMaxOtherGlyphs)
        m_others.clear();
}

// Blank glyphs are stored too, so a character that cannot be drawn is not looked up again. The
// slot is filled only once the glyph is complete; if making it throws, the next call starts over.
const Glyph& RealizedFont::GlyphFor(char32_t cp)
{
    std::unique_ptr<Glyph>* slot = cp < 256 ? &m_latin[cp] : &m_others[cp];
    if (!*slot)
    {
        auto g = std::make_unique<Glyph>();
        MakeGlyph(*g, cp);
        *slot = std::move(g);
    }
    return **slot;
}

// Tries the main face, then its symbol range, then the fallback face. If none has the character,
// the index stays 0 and the main face draws its missing-character glyph.
void RealizedFont::MakeGlyph(Glyph& g, char32_t cp)
{
    const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
    if (!m_face)
    {
        g.blank = true;
        return;
    }
    FT_Face f = m_face->face;
    // Index 0 means the face lacks the character. In a symbol face "A", 0x41, is then sought at
    // 0xF041.
    FT_UInt index = FT_Get_Char_Index(f, cp);
    // Symbol fonts map their characters at U+F000 and up.
    if (!index && cp < 0x100 && f->charmap && f->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        index = FT_Get_Char_Index(f, 0xF000 | cp);
    if (!index && control)
    {
        // Control characters the face has no glyph for take no room.
        g.blank = true;
        return;
    }
    if (!index)
        if (Face* fb = FallbackFace())
            if (FT_UInt i = FT_Get_Char_Index(fb->face, cp))
            {
                index = i;
                g.fallback = true;
            }
    g.index = index;
    std::vector<uint8_t> coverage;
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    // Large glyphs are rendered here as well, because their advance and size are needed even
    // though the pixels are not kept.
    if (!Render(g, coverage, left, top, width, rows, &advance))
    {
        g.blank = true;
        return;
    }
    g.advance = advance;
    g.left = left;
    g.top = top;
    g.width = width;
    g.rows = rows;
    g.blank = width <= 0 || rows <= 0;
    // 128 × 128 is still kept; 129 × 128 is not, and BitmapOf renders it anew each time.
    if (!g.blank && int64_t(width) * rows <= kCachedPixels)
    {
        g.coverage = std::move(coverage);
        g.cached = true;
    }
}

// Returns false when FreeType cannot load or render the glyph, and true with zero size when there
// is nothing to draw. The face has a single glyph slot that the next load overwrites, so the
// pixels are copied out into coverage.
bool RealizedFont::Render(const Glyph& g, std::vector<uint8_t>& coverage, int& left, int& top, int& width,
                          int& rows, int* advance)
{
    Face* face = g.fallback ? m_fallback.get() : m_face.get();
    if (!face)
        return false;
    FT_Face f = face->face;
    if (FT_Load_Glyph(f, g.index, m_mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    FT_GlyphSlot slot = f->glyph;
    // Emboldening widens the advance as well, so this must come before the advance is read.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        if (m_synthItalic)
            FT_GlyphSlot_Oblique(slot);
        if (m_synthBold)
            FT_GlyphSlot_Embolden(slot);
    }
    // The advance is in 64ths of a pixel, and adding 32 rounds to the nearest: 600 is 9.375
    // pixels, so 9. It is measured along the baseline; the rotation below turns only the outline.
    if (advance)
        *advance = int((slot->advance.x + 32) >> 6);
    if (m_angle != 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        const double c = std::cos(m_angle), s = std::sin(m_angle);
        FT_Matrix m;
        // A counter-clockwise rotation in 16.16 fixed point, with y upwards: at 90 degrees (x, y)
        // becomes (-y, x).
        m.xx = FT_Fixed(std::lround(c * 65536));
        m.xy = FT_Fixed(std::lround(-s * 65536));
        m.yx = FT_Fixed(std::lround(s * 65536));
        m.yy = FT_Fixed(std::lround(c * 65536));
        FT_Outline_Transform(&slot->outline, &m);
    }
    if (FT_Render_Glyph(slot, m_mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bm = slot->bitmap;
    left = slot->bitmap_left;
    top = slot->bitmap_top;
    width = int(bm.width);
    rows = int(bm.rows);
    coverage.assign(size_t(width) * size_t(rows), 0);
    if (width <= 0 || rows <= 0 || !bm.buffer)
    {
        width = rows = 0;
        return true;
    }
    for (int y = 0; y < rows; ++y)
    {
        // Rows lie pitch bytes apart, which can be more than the pixels need.
        const unsigned char* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
        uint8_t* dst = coverage.data() + size_t(y) * size_t(width);
        switch (bm.pixel_mode)
        {
        case FT_PIXEL_MODE_MONO:
            // Eight pixels a byte, leftmost in the highest bit: pixel 10 is bit 0x20 of byte 1.
            for (int x = 0; x < width; ++x)
                dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            break;
        case FT_PIXEL_MODE_GRAY:
            // Fewer grey levels are stretched to the full range: of 16 levels, 8 becomes 136 and
            // 15 becomes 255.
            if (bm.num_grays == 256)
                std::memcpy(dst, src, size_t(width));
            else
                for (int x = 0; x < width; ++x)
                    dst[x] = uint8_t(std::min(255, src[x] * 255 / std::max(1, bm.num_grays - 1)));
            break;
        default: // colour bitmaps and the like: not drawn
            width = rows = 0;
            coverage.clear();
            return true;
        }
    }
    return true;
}

// A null coverage in the result means there is nothing to draw; a failed rendering ends that way
// too, with its sizes reset. A kept bitmap is not copied but points into the glyph, so it lasts
// only as long as the glyph does.
GlyphBitmap RealizedFont::BitmapOf(const Glyph& g, std::vector<uint8_t>& scratch)
{
    GlyphBitmap out;
    if (g.blank)
        return out;
    if (g.cached)
    {
        out.coverage = g.coverage.data();
        out.left = g.left;
        out.top = g.top;
        out.width = g.width;
        out.rows = g.rows;
        return out;
    }
    if (Render(g, scratch, out.left, out.top, out.width, out.rows, nullptr) && out.width > 0 && out.rows > 0)
        out.coverage = scratch.data();
    else
        out = GlyphBitmap();
    return out;
}

} // namespace win32
