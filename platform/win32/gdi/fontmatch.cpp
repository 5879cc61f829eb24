/*
 * Turns a requested face name, weight and slant into a font file. The name is normalized, looked
 * up in the substitute table and then put to fontconfig, with a DejaVu family as the last resort;
 * each answer is kept in a cache. The font list uses the same table through the two Substitute
 * functions, so listed and drawn faces agree. Neither the cache nor the fontconfig calls are
 * locked here, so callers must not run MatchFontFile on several threads at once.
 */
#include "fontmatch.h"

#include "font.h"
#include "fontlibs.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace win32
{
namespace
{

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

struct Substitute
{
    // FindSubstitute compares this exactly with a lowered name, so an entry with a capital letter
    // would never be found.
    const char* face;   // lower case
    const char* family; // installed family
    // 0 sets no minimum.
    int minWeight;      // faces that are heavy by name
};

constexpr Substitute kSubstitutes[] = {
    {"arial", "Liberation Sans", 0},
    {"arial black", "Liberation Sans", FW_BLACK},
    {"arial narrow", "Liberation Sans Narrow", 0},
    {"helvetica", "Liberation Sans", 0},
    {"times new roman", "Liberation Serif", 0},
    {"times", "Liberation Serif", 0},
    {"ms serif", "Liberation Serif", 0},
    {"courier new", "Liberation Mono", 0},
    {"courier", "Liberation Mono", 0},
    {"ms sans serif", "DejaVu Sans", 0},
    {"microsoft sans serif", "DejaVu Sans", 0},
    {"ms shell dlg", "DejaVu Sans", 0},
    {"ms shell dlg 2", "DejaVu Sans", 0},
    {"tahoma", "DejaVu Sans", 0},
    {"verdana", "DejaVu Sans", 0},
    {"segoe ui", "DejaVu Sans", 0},
    {"system", "DejaVu Sans", 0},
    {"fixedsys", "DejaVu Sans Mono", 0},
    {"terminal", "DejaVu Sans Mono", 0},
    {"lucida console", "DejaVu Sans Mono", 0},
};

// The maker's own faces ("Norvane Corpid", …) are not shipped; they look best in DejaVu Sans.
constexpr std::string_view kMakerPrefix = "norvane";

// Whole names are compared, so "arial narrow" does not stop at the "arial" entry.
const Substitute* FindSubstitute(const std::string& lower)
{
    for (const Substitute& s : kSubstitutes)
        if (lower == s.face)
            return &s;
    return nullptr;
}

// Asks fontconfig for the best file of the family; nothing (empty path) when fontconfig has no
// file of that family at all.
FontFile Query(const std::string& family, int weight, bool italic, bool mustMatchFamily)
{
    FontFile out;
    if (!FcInit())
        return out;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return out;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // LOGFONT weights are converted to fontconfig's scale: 400 becomes 80.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitution steps have to run, in this order, before FcFontMatch: the configuration's
    // rules first, then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return out;

    // FcFontMatch returns the nearest font even when the family is not installed, so only the
    // names in the result tell whether the family was really found.
    const std::string wanted = Lower(family);
    bool familyMatches = false;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    {
        const std::string name = reinterpret_cast<const char*>(value);
        // The first name is a provisional answer; a name equal to the wanted one replaces it, in
        // the font's own spelling.
        if (i == 0)
            out.family = name;
        if (Lower(name) == wanted)
        {
            familyMatches = true;
            out.family = name;
        }
    }
    // A rejected match leaves path empty although family may already be set, so callers have to
    // test path.
    if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch && (familyMatches || !mustMatchFamily))
    {
        out.path = reinterpret_cast<const char*>(value);
        int n = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &n) == FcResultMatch)
            out.index = n & 0xFFFF; // the high bits name variable-font instances
        // The style flags describe the file that was found, which may differ from the style asked
        // for.
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &n) == FcResultMatch)
            out.bold = n >= FC_WEIGHT_DEMIBOLD;
        if (FcPatternGetInteger(match, FC_SLANT, 0, &n) == FcResultMatch)
            out.italic = n != FC_SLANT_ROMAN;
        if (FcPatternGetInteger(match, FC_SPACING, 0, &n) == FcResultMatch)
            out.fixedPitch = n >= FC_MONO;
    }
    FcPatternDestroy(match);
    return out;
}

} // namespace

std::string SubstituteFamily(std::string_view face)
{
    const std::string lower = Lower(face);
    if (const Substitute* s = FindSubstitute(lower))
        return s->family;
    // On a name shorter than the prefix, compare looks at what there is and reports a difference,
    // so no length check is needed.
    if (lower.compare(0, kMakerPrefix.size(), kMakerPrefix) == 0)
        return "DejaVu Sans";
    return "";
}

int SubstituteMinWeight(std::string_view face)
{
    const Substitute* s = FindSubstitute(Lower(face));
    return s ? s->minWeight : 0;
}

FontFile MatchFontFile(std::string_view face, int weight, bool italic, bool fixedPitch)
{
    static std::map<std::tuple<std::string, int, bool, bool>, FontFile> cache;
    // "  Arial " and "arial" end up as the same name. A name of blanks alone becomes empty here,
    // and the erase below then removes nothing.
    std::string lower = Lower(face);
    // Blanks around the name do not count, as on Windows.
    while (!lower.empty() && lower.back() == ' ')
        lower.pop_back();
    lower.erase(0, std::min(lower.find_first_not_of(' '), lower.size()));
    // FW_DONTCARE is 0 and so asks for 400.
    if (weight <= 0)
        weight = FW_NORMAL;
    weight = std::clamp(weight, 1, 1000);
    // Holds the weight as asked, before a substitute raises it. The pitch belongs in the key
    // because it decides the fallback face.
    const auto key = std::make_tuple(lower, weight, italic, fixedPitch);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    std::string family;
    if (const Substitute* s = FindSubstitute(lower))
    {
        family = s->family;
        // "Arial Black" at 400 is looked up at 900, while "Arial" at 700 stays at 700.
        weight = std::max(weight, s->minWeight);
    }
    else if (lower.compare(0, kMakerPrefix.size(), kMakerPrefix) == 0)
        family = "DejaVu Sans";
    else
        family = lower;

    FontFile file;
    if (!family.empty())
        file = Query(family, weight, italic, true);
    // An empty name or a family that is not installed ends here. The family need not match this
    // time, so any file fontconfig offers is accepted.
    if (file.path.empty())
        file = Query(fixedPitch ? "DejaVu Sans Mono" : "DejaVu Sans", weight, italic, false);
    // Results without a path are cached too, so a failed lookup is not repeated.
    cache.emplace(key, file);
    return file;
}

} // namespace win32
