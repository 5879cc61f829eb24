// The 27 cultures and the choice of the one that suits the user's interface language.
#include "Cultures.h"
#include "CIniFile.h"
#include "ScopedEnv.h"
#include "StubTestSupport.h"

#include <gtest/gtest.h>

using namespace cptlib;
using testenv::ScopedEnv;

// The position in this list is what the test fixes: a code's index is its place times 1000, so
// "cs-cz" at place 2 gives 2000. Inserting a code anywhere but at the end would shift the numbers
// of those after it.
TEST(Cultures, EveryCodeHasItsOffsetAndName)
{
    const char* const codes[] = {"en-ii", "en-us", "cs-cz", "da-dk", "de-de", "el-gr", "en-ca",
                                 "en-gb", "es-es", "fi-fi", "fr-ca", "fr-fr", "it-it", "ja-jp",
                                 "ko-kr", "nb-no", "nl-nl", "pl-pl", "pt-pt", "ru-ru", "sl-si",
                                 "sv-se", "zh-cn", "zh-tw", "tr-tr", "hu-hu", "es-us"};
    // This has to stop the test, because the loop below reads the culture list up to place 26.
    ASSERT_EQ(CultureCount(), 27);
    for (int i = 0; i < 27; ++i)
    {
        EXPECT_STREQ(CultureCode(i), codes[i]);
        EXPECT_EQ(CultureIndexFromName(codes[i]), i * 1000) << codes[i];
        CString upper(codes[i]);
        upper.MakeUpper();
        EXPECT_EQ(CultureIndexFromName(upper), i * 1000);
        EXPECT_FALSE(CultureTable(upper).IsEmpty());
    }
    EXPECT_EQ(CultureIndexFromName("EN-US"), 1000);
    // A known language with an unlisted country is not matched to its neighbour "de-de". The
    // answer for unknown names is -1 because 0 is already the index of "en-ii".
    EXPECT_EQ(CultureIndexFromName("de-ch"), -1);
    EXPECT_EQ(CultureIndexFromName(""), -1);
    EXPECT_EQ(CultureTable("de-DE"), "Deutsch (Deutschland)");
    // The first letter is a one-byte Latin P, and only the escaped bytes after it are two-byte
    // characters. A name retyped wholly in Cyrillic looks the same but does not compare equal.
    EXPECT_EQ(CultureTable("ru-ru"), "P\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9 (Россия)");
    EXPECT_EQ(CultureTable("zh-cn"), "中文(简体)");
    EXPECT_EQ(CultureTable("xx-yy"), "");
}

TEST(Cultures, SplitAt)
{
    CString l, r;
    EXPECT_TRUE(SplitAt(" de - de ", '-', &l, &r, true));
    EXPECT_EQ(l, "de");
    EXPECT_EQ(r, "de");
    EXPECT_TRUE(SplitAt("de-", '-', &l, &r, false));
    EXPECT_EQ(r, "");
    // Without a separator the result is false, yet the left part still receives the whole text,
    // trimmed because the last argument is true.
    EXPECT_FALSE(SplitAt(" no ", '-', &l, &r, true));
    EXPECT_EQ(l, "no");
    EXPECT_EQ(r, "");
}

namespace
{
CIniFile Package(const char* text)
{
    CIniFile ini;
    ini.Parse(text);
    return ini;
}
} // namespace

// An exact match wins wherever it stands, then the first offered section of the same language:
// fr_BE takes fr-ca because it comes first. Chinese is stricter: zh_HK prefers zh-tw but accepts
// zh-cn, while zh_CN does not accept zh-tw. After that [main] Culture decides if it is offered;
// without that key en-us is taken.
TEST(Cultures, TheUsersLanguagePicksAnOfferedCulture)
{
    // These three variables outrank LANG in the usual locale lookup, so they must be out of the
    // way for each case's LANG to decide.
    ScopedEnv language("LANGUAGE", nullptr);
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    const struct
    {
        const char* lang;
        const char* package;
        const char* expected;
    } cases[] = {
        {"de_DE.UTF-8", "[LANG_DE-de]\nk=1\n[lang_fr-fr]\nk=1\n", "de-de"},
        {"de_CH.UTF-8", "[lang_fr-fr]\nk=1\n[lang_de-de]\nk=1\n", "de-de"},
        {"zh_HK.UTF-8", "[lang_zh-cn]\nk=1\n[lang_zh-tw]\nk=1\n", "zh-tw"},
        {"zh_HK.UTF-8", "[lang_zh-cn]\nk=1\n", "zh-cn"},
        {"zh_CN.UTF-8", "[lang_zh-tw]\nk=1\n[lang_en-us]\nk=1\n", "en-us"},
        {"zh_SG.UTF-8", "[lang_zh-tw]\nk=1\n[lang_zh-cn]\nk=1\n", "zh-cn"},
        {"nb_NO.UTF-8", "[lang_en-us]\nk=1\n[lang_nb-no]\nk=1\n", "nb-no"},
        {"fr_CA.UTF-8", "[lang_fr-fr]\nk=1\n[lang_fr-ca]\nk=1\n", "fr-ca"},
        {"fr_BE.UTF-8", "[lang_fr-ca]\nk=1\n[lang_fr-fr]\nk=1\n", "fr-ca"},
        {"ja_JP.UTF-8", "[main]\nCulture=en-us\n[lang_de-de]\nk=1\n[lang_en-us]\nk=1\n", "en-us"},
        {"ja_JP.UTF-8", "[main]\nCulture=it-it\n[lang_de-de]\nk=1\n[lang_en-us]\nk=1\n", "unchanged"},
        {"sr_RS.UTF-8", "[main]\nCulture=EN-US\n[lang_en-us]\nk=1\n", "en-us"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.lang) + " " + c.package);
        ScopedEnv lang("LANG", c.lang);
        std::map<CString, CString> names;
        // The marker shows when no choice was made. The call still returns true then, as in the
        // case whose Culture=it-it has no section.
        CString culture = "unchanged";
        EXPECT_TRUE(ResolveUiCulture(Package(c.package), names, culture));
        EXPECT_EQ(culture, c.expected);
    }
}

TEST(Cultures, DisplayNamesLoseTheCountryOnlyForALanguageOfferedOnce)
{
    std::map<CString, CString> names;
    CString culture;
    ScopedEnv lang("LANG", "C");
    ASSERT_TRUE(
        ResolveUiCulture(Package("[lang_de-de]\nk=1\n[lang_en-us]\nk=1\n[lang_en-gb]\nk=1\n[lang_xx-yy]\n"
                                 "k=1\n[lang_zh-cn]\nk=1\n"),
                         names, culture));
    EXPECT_EQ(culture, "en-us");
    // The size is checked before the lookups because operator[] would add a missing key. The empty
    // name of "xx-yy" is therefore a real entry for a culture outside the table.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names["de-de"], "Deutsch");
    EXPECT_EQ(names["en-us"], "English (United States)");
    EXPECT_EQ(names["en-gb"], "English (United Kingdom)");
    EXPECT_EQ(names["xx-yy"], "");
    EXPECT_EQ(names["zh-cn"], "中文");

    names.clear();
    culture = "kept";
    // A Culture key alone is not enough: without a single lang_ section the call fails and leaves
    // the caller's culture as it was.
    EXPECT_FALSE(ResolveUiCulture(Package("[main]\nCulture=de-de\n[other]\nk=1\n"), names, culture));
    EXPECT_EQ(culture, "kept");
    EXPECT_TRUE(names.empty());
}
