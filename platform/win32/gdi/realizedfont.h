// A font as FreeType draws it: one face at one pixel size and style, its TEXTMETRIC, and a cache
// of its glyphs (advances and coverage bitmaps). Realized fonts are shared by every HFONT of the
// same description and live while one of them does.
//
// FreeType and fontconfig are not thread-safe across one library instance: every call into them,
// and every use of a realized font's glyph cache, happens under FontLock().
#pragma once
#include "font.h"
#include "fontmatch.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace win32
{

std::recursive_mutex& FontLock();

struct Glyph
{
    int advance = 0; // pixels along the baseline
    // The coverage bitmap (0 … 255 a pixel, `width` × `rows`, rows top-down) and where its top-left
    // pixel lies from the pen position: `left` pixels right and `top` rows above the baseline.
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
    bool cached = false;   // the bitmap is kept; large glyphs are rendered on every use
    bool blank = false;    // nothing to draw (space, control character)
    bool fallback = false; // drawn from the fallback face
    uint32_t index = 0;    // glyph index in its face
};

// A glyph's pixels for one drawing.
struct GlyphBitmap
{
    const uint8_t* coverage = nullptr;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
};

class RealizedFont
{
  public:
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    // The realized font of a description; never null (a font without any usable face measures and
    // draws nothing, but keeps metrics). Takes FontLock itself.
    static std::shared_ptr<RealizedFont> Get(const LOGFONTA& lf);

    const TEXTMETRICA& Metrics() const { return m_tm; }
    const LOGFONTA& Description() const { return m_lf; }
    // The family of the face drawn with.
    const std::string& Family() const { return m_file.family; }
    const std::string& Path() const { return m_file.path; }
    bool Monochrome() const { return m_mono; }
    // The baseline's angle in radians, counter-clockwise; 0 for most fonts.
    double Angle() const { return m_angle; }
    bool Underline() const { return m_lf.lfUnderline != 0; }
    bool StrikeOut() const { return m_lf.lfStrikeOut != 0; }
    // Lines, as rows from the baseline (positive below it) and thicknesses in pixels.
    int UnderlineOffset() const { return m_underlineOffset; }
    int UnderlineThickness() const { return m_underlineThickness; }
    int StrikeOffset() const { return m_strikeOffset; }
    int StrikeThickness() const { return m_strikeThickness; }

    // FontLock must be held for the following. A call that looks glyphs up starts with Trim,
    // which may forget glyphs beyond Latin-1 when too many have gathered.
    void Trim();
    // The glyph of a code point, made on first use; the reference stays valid until the next Trim.
    const Glyph& GlyphFor(char32_t cp);
    // The pixels of a glyph: its cached bitmap, or, for a large glyph, a rendering into `scratch`
    // (valid while scratch is unchanged).
    GlyphBitmap BitmapOf(const Glyph& g, std::vector<uint8_t>& scratch);

  private:
    struct Face;
    explicit RealizedFont(const LOGFONTA& lf);
    void Open();
    Face* FallbackFace();
    void MakeGlyph(Glyph& g, char32_t cp);
    bool Render(const Glyph& g, std::vector<uint8_t>& coverage, int& left, int& top, int& width, int& rows,
                int* advance);

    LOGFONTA m_lf;
    FontFile m_file;
    std::unique_ptr<Face> m_face;
    std::unique_ptr<Face> m_fallback;
    bool m_fallbackTried = false;
    bool m_mono = false;
    bool m_synthBold = false;
    bool m_synthItalic = false;
    double m_angle = 0;
    int m_ppemX = 1;
    int m_ppemY = 1;
    TEXTMETRICA m_tm{};
    int m_underlineOffset = 1;
    int m_underlineThickness = 1;
    int m_strikeOffset = -3;
    int m_strikeThickness = 1;
    std::array<std::unique_ptr<Glyph>, 256> m_latin;
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> m_others;
};

} // namespace win32
