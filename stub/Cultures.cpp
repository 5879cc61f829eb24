/*
 * Finds cultures in a fixed table and picks the one the interface starts in. ResolveUiCulture
 * turns the package's lang_ sections into codes and display names, then tries the user's interface
 * language, one replacement for it, any culture of the same language, and last the Culture value
 * of the ini's main section. Codes are compared in lower case throughout, so the table's own codes
 * must be lower case too.
 */
#include "Cultures.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cptlib
{
namespace
{
struct Culture
{
    const char* code;
    // The entry's position times 1000, so that CultureCode(offset / 1000) gives the code back:
    // tr-tr stands at position 24 and has 24000. Inserting or reordering entries breaks this.
    int offset;
    // The country follows in brackets because ResolveUiCulture cuts the name at the first "(".
    const char* nativeName;
};

const Culture kCultures[] = {
    {"en-ii", 0, "English (international)"},
    {"en-us", 1000, "English (United States)"},
    {"cs-cz", 2000, "Čeština (Česká republika)"},
    {"da-dk", 3000, "Dansk (Danmark)"},
    {"de-de", 4000, "Deutsch (Deutschland)"},
    {"el-gr", 5000, "Ελληνικά (Ελλάδα)"},
    {"en-ca", 6000, "English (Canada)"},
    {"en-gb", 7000, "English (United Kingdom)"},
    {"es-es", 8000, "Español (España)"},
    {"fi-fi", 9000, "Suomi (Suomi)"},
    {"fr-ca", 10000, "Français (Canada)"},
    {"fr-fr", 11000, "Français (France)"},
    {"it-it", 12000, "Italiano (Italia)"},
    {"ja-jp", 13000, "日本語 (日本)"},
    {"ko-kr", 14000, "한국어 (대한민국)"},
    {"nb-no", 15000, "Norsk, bokmål (Norge)"},
    {"nl-nl", 16000, "Nederlands (Nederland)"},
    {"pl-pl", 17000, "Polski (Polska)"},
    {"pt-pt", 18000, "Português (Portugal)"},
    // Its first letter is the Latin capital P, as the name has always been spelt here.
    {"ru-ru", 19000, "Pусский (Россия)"},
    {"sl-si", 20000, "Slovenski (Slovenija)"},
    {"sv-se", 21000, "Svenska (Sverige)"},
    {"zh-cn", 22000, "中文(简体)"},
    {"zh-tw", 23000, "中文(繁體)"},
    {"tr-tr", 24000, "Türkçe (Türkiye)"},
    {"hu-hu", 25000, "Magyar (Magyarország)"},
    {"es-us", 26000, "Español (Estados Unidos)"},
};

// Ignores the case of name. The result points into the static table, so it stays valid; null for a
// null or unknown name.
const Culture* Find(LPCSTR name)
{
    if (!name)
        return nullptr;
    CString lower(name);
    lower.MakeLower();
    for (const Culture& c : kCultures)
        if (lower == c.code)
            return &c;
    return nullptr;
}

// "pt-pt" gives "pt"; a code without "-" comes back whole, since SplitAt then puts all the text on
// the left.
CString LanguageOf(const CString& culture)
{
    CString language;
    SplitAt(culture, '-', &language, nullptr, true);
    return language;
}

// Regions whose own culture is missing fall back to a related one, once.
CString Replacement(const CString& candidate)
{
    static const std::pair<const char*, const char*> kMap[] = {
        {"zh-cn", "en-us"}, {"zh-tw", "zh-cn"}, {"zh-hk", "zh-tw"},
        {"zh-mo", "zh-tw"}, {"zh-sg", "zh-cn"}, {"no", "nb-no"},
    };
    // One pass with no chaining: zh-hk becomes zh-tw and does not go on to zh-cn.
    for (const auto& [from, to] : kMap)
        if (candidate == from)
            return CString(to);
    return candidate;
}

typedef HRESULT(WINAPI* LcidToRfc1766Proc)(DWORD, LPWSTR, int);
} // namespace

int CultureIndexFromName(LPCSTR name)
{
    const Culture* c = Find(name);
    return c ? c->offset : -1;
}

CString CultureTable(LPCSTR name)
{
    const Culture* c = Find(name);
    return c ? CString(c->nativeName) : CString();
}

int CultureCount()
{
    return static_cast<int>(sizeof kCultures / sizeof kCultures[0]);
}

LPCSTR CultureCode(int index)
{
    return index >= 0 && index < CultureCount() ? kCultures[index].code : nullptr;
}

bool SplitAt(const CString& text, char ch, CString* left, CString* right, bool trim)
{
    // Both parts are copied before anything is written, so left or right may be the same object as
    // text. Only the first ch counts: "a-b-c" splits into "a" and "b-c".
    const int at = text.Find(ch);
    CString l = at < 0 ? text : text.Left(at);
    CString r = at < 0 ? CString() : text.Mid(at + 1);
    if (trim)
    {
        l.Trim();
        r.Trim();
    }
    if (left)
        *left = l;
    if (right)
        *right = r;
    return at >= 0;
}

bool ResolveUiCulture(const CIniFile& ini, std::map<CString, CString>& names, CString& culture)
{
    std::vector<CString> sections;
    ini.GetSectionNames(sections);
    // Compared byte for byte: a name from the file may hold any byte, a zero among them.
    std::set<std::string> offered;
    std::multimap<std::string, CString> byLanguage;
    std::vector<std::pair<CString, CString>> inOrder;
    for (CString section : sections)
    {
        section.MakeLower();
        if (section.Left(5) != "lang_")
            continue;
        const CString code = section.Mid(5);
        offered.insert(code.str());
        // A code missing from the table is still offered, with an empty display name.
        names[code] = CultureTable(code);
        const CString language = LanguageOf(code);
        byLanguage.emplace(language.str(), code);
        inOrder.emplace_back(language, code);
    }
    if (offered.empty())
        return false;

    // A language offered once is shown without its country.
    for (const auto& [language, code] : inOrder)
        if (byLanguage.count(language.str()) == 1)
        {
            CString shortName;
            // With de-de as the only German culture, "Deutsch (Deutschland)" becomes "Deutsch";
            // trimming drops the space before the bracket. With en-us and en-gb both offered, each
            // keeps its country.
            SplitAt(names[code], '(', &shortName, nullptr, true);
            names[code] = shortName;
        }

    HMODULE mlang = LoadLibrary("mlang.dll");
    if (!mlang)
        return false;
    auto convert = reinterpret_cast<LcidToRfc1766Proc>(GetProcAddress(mlang, "LcidToRfc1766W"));
    if (!convert)
    {
        FreeLibrary(mlang);
        return false;
    }
    // Zeroed first, so that a conversion that writes nothing leaves an empty candidate instead of
    // stray units.
    WCHAR buffer[85] = {};
    convert(GetUserDefaultUILanguage(), buffer, 85);
    FreeLibrary(mlang);
    buffer[84] = 0;
    CString candidate;
    for (const WCHAR* p = buffer; *p; ++p)
        candidate += static_cast<char>(*p < 0x80 ? *p : '?');
    candidate.MakeLower();

    if (offered.count(candidate.str()))
    {
        culture = candidate;
        return true;
    }
    candidate = Replacement(candidate);
    if (offered.count(candidate.str()))
    {
        culture = candidate;
        return true;
    }
    // The language is that of the replacement: zh-cn has become en-us by now, so an "en" culture
    // is looked for, not zh-tw. The first match in section order wins.
    const CString language = LanguageOf(candidate);
    for (const auto& [lang, code] : inOrder)
        if (lang.str() == language.str())
        {
            culture = code;
            return true;
        }
    CString fallback = ini.GetString("main", "Culture", "");
    fallback.MakeLower();
    if (offered.count(fallback.str()))
        culture = fallback;
    // Also true when the fallback is not offered; culture then keeps the caller's value.
    return true;
}
} // namespace cptlib
