/*
 * Builds one process-wide list of font families and walks it for the three enumeration calls. On
 * first use fontconfig is asked for the scalable faces, which are grouped by family, and the
 * Windows faces with fixed substitutes are added with styles borrowed from those substitutes. Each
 * walk then picks families or styles from the list, fills fresh structures for an entry and hands
 * them to the caller's callback until it returns 0. The list is constant once built, so the walk
 * itself takes no lock, and fonts installed later do not appear while the process runs.
 */
#include "fontenum.h"

#include "error.h"
#include "fontlibs.h"
#include "fontmatch.h"
#include "realizedfont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

struct Style
{
    std::string name;
    // On the LOGFONT scale of 1 to 1000, not fontconfig's own weight scale.
    int weight = FW_NORMAL;
    bool italic = false;
};

struct Family
{
    std::string name;
    BYTE pitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
    // Must hold at least one entry once the family is in the list, because RegularStyle takes
    // front() unchecked.
    std::vector<Style> styles; // upright before italic, light before heavy
};

// The Windows faces listed under their own names; each has a fixed substitute (fontmatch). The
// raster faces of Windows (System, Terminal, Fixedsys) are not listed: the list holds scalable faces.
constexpr const char* kListedSubstitutes[] = {
    "Arial",           "Arial Black",    "Arial Narrow",
    "Courier New",     "Lucida Console", "Microsoft Sans Serif",
    "MS Sans Serif",   "MS Shell Dlg",   "MS Shell Dlg 2",
    "Norvane Corpid",  "Segoe UI",       "Tahoma",
    "Times New Roman", "Verdana",
};

// Folds ASCII letters only, whatever the locale, so the bytes of a UTF-8 name outside ASCII pass
// through unchanged.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Pitch and family as Windows would class the face, from what its name says.
BYTE PitchAndFamilyOf(const std::string& family, bool fixed)
{
    if (fixed)
        return FIXED_PITCH | FF_MODERN;
    const std::string lower = Lower(family);
    // "sans" has to be tested before "serif": "Microsoft Sans Serif" contains both words and
    // belongs to FF_SWISS, while "Liberation Serif" reaches the second test and becomes FF_ROMAN.
    if (lower.find("sans") != std::string::npos)
        return VARIABLE_PITCH | FF_SWISS;
    if (lower.find("serif") != std::string::npos)
        return VARIABLE_PITCH | FF_ROMAN;
    return VARIABLE_PITCH | FF_DONTCARE;
}

void SortStyles(std::vector<Style>& styles)
{
    // 400, 700, 400 italic, 700 italic is the resulting order. The name breaks ties so that the
    // result does not depend on the order the styles came in.
    std::sort(styles.begin(), styles.end(),
              [](const Style& a, const Style& b) {
                  return a.italic != b.italic   ? !a.italic
                         : a.weight != b.weight ? a.weight < b.weight
                                                : a.name < b.name;
              });
}

std::vector<Family> InstalledFamilies()
{
    // Faces whose family names differ only in case are merged into one family. The map's order
    // also decides the order of the returned vector.
    std::map<std::string, Family> byName; // lower-case name
    // One fixed-pitch face is enough to mark the whole family as fixed.
    std::map<std::string, bool> fixedOf;
    if (!FcInit())
        return {};
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_WEIGHT,
                                            FC_SLANT, FC_SPACING, nullptr);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return {};
    for (int i = 0; i < set->nfont; ++i)
    {
        FcPattern* font = set->fonts[i];
        // A face whose width or weight sets it apart names its own family last ("DejaVu Sans
        // Condensed" after "DejaVu Sans"): that is the family Windows lists it under. Names in
        // other languages are passed over.
        FcChar8* value = nullptr;
        std::string name;
        // The first name is taken in whatever language it is, so a face without an English name
        // still gets one; each later name replaces it only if it is English or carries no
        // language.
        for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &value) == FcResultMatch; ++k)
        {
            FcChar8* lang = nullptr;
            if (k > 0 && FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(lang), "en") != 0)
                continue;
            name = reinterpret_cast<const char*>(value);
        }
        if (name.empty() || name.size() >= LF_FACESIZE)
            continue; // a name LOGFONT cannot carry could not be asked for either
        Style style;
        // The style name that goes with that family name comes last too.
        for (int k = 0; FcPatternGetString(font, FC_STYLE, k, &value) == FcResultMatch; ++k)
        {
            FcChar8* lang = nullptr;
            if (k > 0 && FcPatternGetString(font, FC_STYLELANG, k, &lang) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(lang), "en") != 0)
                continue;
            style.name = reinterpret_cast<const char*>(value);
        }
        int n = 0;
        // Converts from fontconfig's scale, where regular is 80, to the LOGFONT one, where it is
        // 400. The clamp also turns a negative result for an invalid weight into 1.
        if (FcPatternGetInteger(font, FC_WEIGHT, 0, &n) == FcResultMatch)
            style.weight = std::clamp(FcWeightToOpenType(n), 1, 1000);
        // Oblique faces count as italic too, since LOGFONT has a single flag for both.
        if (FcPatternGetInteger(font, FC_SLANT, 0, &n) == FcResultMatch)
            style.italic = n != FC_SLANT_ROMAN;
        if (style.name.empty())
            style.name = style.italic ? (style.weight >= FW_SEMIBOLD ? "Bold Italic" : "Italic")
                                      : (style.weight >= FW_SEMIBOLD ? "Bold" : "Regular");
        // Creates the family at its first face. That face's style always passes the duplicate test
        // below, so no family stays without styles; of several spellings of the name, the last one
        // read is kept.
        Family& family = byName[Lower(name)];
        family.name = name;
        if (FcPatternGetInteger(font, FC_SPACING, 0, &n) == FcResultMatch && n >= FC_MONO)
            fixedOf[Lower(name)] = true;
        // A weight and slant is listed once (the same face in two formats, or two names of it).
        if (std::none_of(family.styles.begin(), family.styles.end(),
                         [&](const Style& s)
                         { return s.weight == style.weight && s.italic == style.italic; }))
            family.styles.push_back(style);
    }
    // The strings read above belong to the set's patterns. They have been copied into std::string
    // by now, so the set can go.
    FcFontSetDestroy(set);

    std::vector<Family> out;
    for (auto& [lower, family] : byName)
    {
        family.pitchAndFamily = PitchAndFamilyOf(family.name, fixedOf[lower]);
        SortStyles(family.styles);
        out.push_back(std::move(family));
    }
    return out;
}

// The result points into the given vector and is valid only as long as that vector is neither
// changed nor destroyed.
const Family* FindFamily(const std::vector<Family>& families, const std::string& name)
{
    const std::string lower = Lower(name);
    for (const Family& f : families)
        if (Lower(f.name) == lower)
            return &f;
    return nullptr;
}

// Every family of the list, in name order: the installed ones and the substitutes.
const std::vector<Family>& FontList()
{
    // The language runs this initializer once even when several threads arrive together; the
    // others wait for it. If fontconfig cannot start, the list still holds the substituted faces,
    // each with made-up styles.
    static const std::vector<Family> list = []
    {
        std::lock_guard<std::recursive_mutex> guard(win32::FontLock()); // fontconfig is not thread-safe
        std::vector<Family> families = InstalledFamilies();
        const size_t installed = families.size();
        for (const char* face : kListedSubstitutes)
        {
            // A copy of the installed families alone: the push_back at the end of the loop may
            // move the elements of families, which would leave real dangling, and a substituted
            // face must not be resolved through another substituted one.
            const std::vector<Family> own(families.begin(), families.begin() + installed);
            if (FindFamily(own, face))
                continue; // installed under its own name
            const std::string target = win32::SubstituteFamily(face);
            const Family* real = FindFamily(own, target);
            if (!real)
                real = FindFamily(own, "DejaVu Sans"); // where the drawing code falls back to
            Family f;
            f.name = face;
            // Classed by the substitute's name, as the Windows name may say nothing: "Times New
            // Roman" goes through "Liberation Serif" and becomes FF_ROMAN. The low two bits of
            // pitchAndFamily are the pitch.
            f.pitchAndFamily = PitchAndFamilyOf(target, real && (real->pitchAndFamily & 3) == FIXED_PITCH);
            // A face that is heavy by name does not borrow the substitute's weights: "Arial Black"
            // gets an upright and an italic style, both at 900.
            if (const int heavy = win32::SubstituteMinWeight(face))
                f.styles = {{"Regular", heavy, false}, {"Italic", heavy, true}};
            else if (real)
                f.styles = real->styles;
            else
                f.styles = {{"Regular", FW_NORMAL, false}};
            families.push_back(std::move(f));
        }
        // The substituted faces were appended after the installed ones, so the whole list has to
        // be sorted again.
        std::sort(families.begin(), families.end(),
                  [](const Family& a, const Family& b) { return Lower(a.name) < Lower(b.name); });
        return families;
    }();
    return list;
}

// The style that stands for the family when one entry per family is asked for.
const Style& RegularStyle(const Family& f)
{
    // An upright style beats any italic one; among equals the weight nearest 400 wins, so 300, 400
    // and 700 give 400. The comparison is strict, so on a tie such as 300 and 500 the earlier,
    // lighter style stays.
    const Style* best = &f.styles.front();
    for (const Style& s : f.styles)
        if (s.italic < best->italic ||
            (s.italic == best->italic && std::abs(s.weight - FW_NORMAL) < std::abs(best->weight - FW_NORMAL)))
            best = &s;
    return *best;
}

void CopyText(BYTE* out, size_t size, const std::string& text)
{
    // Cuts the text to leave room for the terminator: a 32-byte field takes 31 characters. The
    // size must be at least 1, or size - 1 would wrap around.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

void Describe(const Family& f, const Style& s, ENUMLOGFONTEXA& elf, NEWTEXTMETRICEXA& ntm)
{
    // Clearing both structures first matters, as fields not set below, the sizes among them, are
    // to reach the callback as 0.
    elf = {};
    ntm = {};
    LOGFONTA& lf = elf.elfLogFont;
    lf.lfWeight = s.weight;
    lf.lfItalic = s.italic;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = 3;  // OUT_STROKE_PRECIS, as Windows reports scalable faces
    lf.lfClipPrecision = 2; // CLIP_STROKE_PRECIS
    lf.lfQuality = 1;       // DRAFT_QUALITY
    lf.lfPitchAndFamily = f.pitchAndFamily;
    CopyText(reinterpret_cast<BYTE*>(lf.lfFaceName), LF_FACESIZE, f.name);
    // A plain style adds nothing to the full name: "DejaVu Sans" with "Book" stays "DejaVu Sans",
    // while "Bold" gives "DejaVu Sans Bold".
    const bool regular = Lower(s.name) == "regular" || Lower(s.name) == "normal" || Lower(s.name) == "book";
    CopyText(elf.elfFullName, LF_FULLFACESIZE, regular ? f.name : f.name + " " + s.name);
    CopyText(elf.elfStyle, LF_FACESIZE, s.name);
    CopyText(elf.elfScript, LF_FACESIZE, "Western");

    NEWTEXTMETRICA& tm = ntm.ntmTm;
    tm.tmWeight = s.weight;
    tm.tmItalic = s.italic;
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    // TMPF_FIXED_PITCH set means a variable pitch.
    tm.tmPitchAndFamily = BYTE((f.pitchAndFamily & 0xF0) | TMPF_TRUETYPE | TMPF_VECTOR |
                               ((f.pitchAndFamily & 3) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH));
    // Italic and bold can be set together, whereas NTM_REGULAR requires neither. A light upright
    // style of 300 therefore counts as regular, and 600 already counts as bold.
    tm.ntmFlags = (s.italic ? NTM_ITALIC : 0) | (s.weight >= FW_SEMIBOLD ? NTM_BOLD : 0);
    if (!s.italic && s.weight < FW_SEMIBOLD)
        tm.ntmFlags |= NTM_REGULAR;
    ntm.ntmFontSig.fsCsb[0] = 1; // code page 1252
}

enum class Shape
{
    Ex,       // ENUMLOGFONTEX, NEWTEXTMETRICEX
    Families, // ENUMLOGFONT, NEWTEXTMETRIC
    Fonts,    // LOGFONT, TEXTMETRIC
};

int Walk(const char* face, FONTENUMPROCA proc, LPARAM lParam, Shape shape)
{
    const std::vector<Family>& list = FontList();
    // The pointers refer to the static list, which never changes after it is built. The font lock
    // is not held during the callbacks, so a callback may start another enumeration.
    std::vector<std::pair<const Family*, const Style*>> entries;
    // A null and an empty face name mean the same: one entry per family.
    const std::string wanted = face ? Lower(face) : "";
    for (const Family& f : list)
    {
        if (wanted.empty())
            entries.push_back({&f, &RegularStyle(f)});
        else if (Lower(f.name) == wanted)
            for (const Style& s : f.styles)
                entries.push_back({&f, &s});
    }
    // Stays 1 when nothing matches, for example for an unknown face name.
    int result = 1;
    for (const auto& [f, s] : entries)
    {
        // These live for one round of the loop only, so a callback has to copy what it wants to
        // keep.
        ENUMLOGFONTEXA elf;
        NEWTEXTMETRICEXA ntm;
        Describe(*f, *s, elf, ntm);
        ENUMLOGFONTA plain{};
        // Serves both Ex and Fonts: LOGFONT is the first member of the extended structure, so one
        // pointer is valid as either.
        const LOGFONTA* logfont = &elf.elfLogFont;
        if (shape == Shape::Families)
        {
            plain.elfLogFont = elf.elfLogFont;
            std::memcpy(plain.elfFullName, elf.elfFullName, sizeof plain.elfFullName);
            std::memcpy(plain.elfStyle, elf.elfStyle, sizeof plain.elfStyle);
            logfont = &plain.elfLogFont;
        }
        // ntmTm is the first member of the extended metrics and derives from TEXTMETRICA, which
        // lets the callback cast the pointer back to the fuller type its enumeration call
        // promises.
        result = proc(logfont, &ntm.ntmTm, TRUETYPE_FONTTYPE, lParam);
        if (result == 0)
            break;
    }
    return result;
}

} // namespace

int EnumFontFamiliesExA(HDC hdc, LPLOGFONTA lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam, DWORD dwFlags)
{
    (void)hdc;
    (void)dwFlags;
    if (!lpLogfont || !lpProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Not an error: the walk is simply empty, so the callback is not called and the result is 1.
    if (lpLogfont->lfCharSet != DEFAULT_CHARSET && lpLogfont->lfCharSet != ANSI_CHARSET)
        return 1;
    // The field may be filled to all 32 bytes without a terminator, so the length is bounded
    // before a proper string is made of it.
    const std::string face(lpLogfont->lfFaceName, strnlen(lpLogfont->lfFaceName, LF_FACESIZE));
    return Walk(face.c_str(), lpProc, lParam, Shape::Ex);
}

// Here lpLogfont is a plain face name despite its spelling, and null is allowed; only a missing
// callback is refused.
int EnumFontFamiliesA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam)
{
    (void)hdc;
    if (!lpProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Walk(lpLogfont, lpProc, lParam, Shape::Families);
}

int EnumFontsA(HDC hdc, LPCSTR lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam)
{
    (void)hdc;
    if (!lpProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Walk(lpLogfont, lpProc, lParam, Shape::Fonts);
}
