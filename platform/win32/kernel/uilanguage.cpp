/*
 * Translates between locale names and Windows language identifiers through one table, searched
 * from top to bottom in both directions. The environment lookup picks one locale name and hands it
 * to the name parser, which normalises it, tries the full name and then the bare language. The
 * reverse lookup goes from identifier to name and is registered as a built-in export, so it can be
 * found by module and function name.
 */
#include "uilanguage.h"

#include "builtinmodule.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
struct Language
{
    LANGID id;
    const char* name;
};

// The languages and regions people set; a language alone is its neutral form (sub-language 0).
const Language kLanguages[] = {
    {0x0009, "en"},    {0x0409, "en-us"}, {0x0809, "en-gb"}, {0x0C09, "en-au"}, {0x1009, "en-ca"},
    {0x1409, "en-nz"}, {0x1809, "en-ie"}, {0x1C09, "en-za"}, {0x4009, "en-in"}, {0x0005, "cs"},
    {0x0405, "cs-cz"}, {0x0006, "da"},    {0x0406, "da-dk"}, {0x0007, "de"},    {0x0407, "de-de"},
    {0x0807, "de-ch"}, {0x0C07, "de-at"}, {0x1007, "de-lu"}, {0x1407, "de-li"}, {0x0008, "el"},
    {0x0408, "el-gr"}, {0x000A, "es"},    {0x0C0A, "es-es"}, {0x080A, "es-mx"}, {0x540A, "es-us"},
    {0x2C0A, "es-ar"}, {0x000B, "fi"},    {0x040B, "fi-fi"}, {0x000C, "fr"},    {0x040C, "fr-fr"},
    {0x080C, "fr-be"}, {0x0C0C, "fr-ca"}, {0x100C, "fr-ch"}, {0x140C, "fr-lu"}, {0x0010, "it"},
    {0x0410, "it-it"}, {0x0810, "it-ch"}, {0x0011, "ja"},    {0x0411, "ja-jp"}, {0x0012, "ko"},
    {0x0412, "ko-kr"}, {0x0014, "no"},    {0x0414, "nb-no"}, {0x0814, "nn-no"}, {0x0013, "nl"},
    {0x0413, "nl-nl"}, {0x0813, "nl-be"}, {0x0015, "pl"},    {0x0415, "pl-pl"}, {0x0016, "pt"},
    {0x0816, "pt-pt"}, {0x0416, "pt-br"}, {0x0019, "ru"},    {0x0419, "ru-ru"}, {0x0024, "sl"},
    {0x0424, "sl-si"}, {0x001D, "sv"},    {0x041D, "sv-se"}, {0x081D, "sv-fi"}, {0x0004, "zh"},
    {0x0804, "zh-cn"}, {0x0404, "zh-tw"}, {0x0C04, "zh-hk"}, {0x1004, "zh-sg"}, {0x1404, "zh-mo"},
    {0x001F, "tr"},    {0x041F, "tr-tr"}, {0x000E, "hu"},    {0x040E, "hu-hu"},
};

// A variable that is set but empty counts as unset, so the caller's search moves on to the next
// one.
const char* EnvValue(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}
} // namespace

namespace win32
{
LANGID LanguageIdFromLocaleName(const char* name)
{
    if (!name)
        return 0x0409;
    std::string n;
    // Stops at the codeset, modifier or list separator and normalises the rest to the table's
    // spelling: "de_CH.UTF-8" becomes "de-ch". The cast to unsigned char is needed because tolower
    // is undefined for negative char values.
    for (const char* p = name; *p && *p != '.' && *p != '@' && *p != ':'; ++p)
        n += *p == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    if (n.empty() || n == "c" || n == "posix")
        return 0x0409;
    // Bokmål is set as "nb_NO" on Linux and "no" alone as well.
    if (n == "nb")
        n = "nb-no";
    for (const Language& l : kLanguages)
        if (n == l.name)
            return l.id;
    // A known language with an unknown region: the language's neutral form.
    const std::string language = n.substr(0, n.find('-'));
    for (const Language& l : kLanguages)
        if (language == l.name)
            return l.id;
    return LOCALE_CUSTOM_UNSPECIFIED;
}

HRESULT WINAPI LcidToRfc1766W(DWORD Locale, LPWSTR pszRfc1766, int nChar)
{
    if (!pszRfc1766 || nChar <= 0)
        return E_INVALIDARG;
    // Only the low word names the language, so 0x00010407 is looked up as 0x0407 and gives
    // "de-de".
    const LANGID id = static_cast<LANGID>(Locale & 0xFFFF);
    for (const Language& l : kLanguages)
        if (l.id == id)
        {
            const size_t len = std::strlen(l.name);
            // The terminator counts towards nChar: "de-ch" needs 6. Nothing is written when the
            // buffer is too small.
            if (len + 1 > static_cast<size_t>(nChar))
                return E_INVALIDARG;
            // Runs to len inclusive to copy the terminator. The table's names are ASCII, so
            // widening each char is a complete conversion.
            for (size_t i = 0; i <= len; ++i)
                pszRfc1766[i] = static_cast<WCHAR>(l.name[i]);
            return S_OK;
        }
    return E_INVALIDARG;
}

void RegisterKernelExports()
{
    // The cast drops the signature, so a caller must cast the pointer back to LcidToRfc1766W's
    // exact type before calling it.
    RegisterBuiltinExport("mlang.dll", "LcidToRfc1766W", reinterpret_cast<FARPROC>(&LcidToRfc1766W));
}
} // namespace win32

LANGID GetUserDefaultUILanguage()
{
    // LANGUAGE is a list of languages; its first one counts, as for gettext.
    if (const char* list = EnvValue("LANGUAGE"))
    {
        // "de:en" gives "de". A list that begins with a colon has an empty first entry and falls
        // through to the variables below.
        const std::string first = std::string(list).substr(0, std::string(list).find(':'));
        if (!first.empty())
            return win32::LanguageIdFromLocaleName(first.c_str());
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = EnvValue(var))
            return win32::LanguageIdFromLocaleName(v);
    return 0x0409;
}
