// The font list: a named family's styles, every family once, the Windows faces listed under their
// own names and drawn with the files their names are matched to, and stopping the walk.
#include "fontenum.h"
#include "fontmatch.h"
#include "realizedfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{

// Lists fonts through the GDI enumeration calls and checks the records that reach the callback.
// List fills a LOGFONTA, passes Collect the address of a Walk as the LPARAM, and Collect copies
// each record into it and answers whether to go on. A face name asks for the styles of that
// family, an empty one for a single entry per family. The FontList tests need the Liberation faces
// and are skipped where these are not installed.
struct Entry
{
    ENUMLOGFONTEXA elf;
    NEWTEXTMETRICEXA ntm;
    DWORD type;
};

// Both the results and the instructions of one enumeration. It has to stay in place until the call
// returns, because the callback reaches it by address.
struct Walk
{
    std::vector<Entry> entries;
    int stopAfter = -1; // answer 0 at this call
    int answer = 1;
};

int CALLBACK Collect(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM lParam)
{
    auto* walk = reinterpret_cast<Walk*>(lParam);
    // The enumeration passes pointers to the first members of longer records, so the casts recover
    // the full name, the style and the extra metrics. They are copied because the test reads them
    // after the walk.
    walk->entries.push_back(
        {*reinterpret_cast<const ENUMLOGFONTEXA*>(lf), *reinterpret_cast<const NEWTEXTMETRICEXA*>(tm), type});
    // The entry is stored before the check, so stopAfter = 3 leaves three entries, the third call
    // having answered 0. The default of -1 turns the limit off.
    if (walk->stopAfter >= 0 && static_cast<int>(walk->entries.size()) >= walk->stopAfter)
        return 0;
    return walk->answer;
}

// DEFAULT_CHARSET accepts every character set. An empty face lists the families, a name lists the
// styles of that family.
Walk List(const char* face, BYTE charset = DEFAULT_CHARSET)
{
    LOGFONTA lf{};
    lf.lfCharSet = charset;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    Walk walk;
    EnumFontFamiliesExA(nullptr, &lf, Collect, reinterpret_cast<LPARAM>(&walk), 0);
    return walk;
}

std::string Lower(std::string s)
{
    // The parameter is unsigned char because tolower is undefined for a negative char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Text(const BYTE* b)
{
    return reinterpret_cast<const char*>(b);
}

class FontList : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running at all, so a machine without the
        // fonts reports a skip and not a failure.
        if (List("Liberation Sans").entries.empty())
            GTEST_SKIP() << "the shipped faces are not installed";
    }
};

} // namespace

TEST_F(FontList, ANamedFamilyListsEachOfItsStyles)
{
    struct Case
    {
        // The name asked for may differ in case from shownAs, the spelling the list must use. A
        // Windows face keeps its own name here, even though a substitute draws it.
        const char* face;
        const char* shownAs;
        BYTE pitchAndFamily;
    };
    const Case cases[] = {
        {"Liberation Sans", "Liberation Sans", VARIABLE_PITCH | FF_SWISS},
        {"liberation serif", "Liberation Serif", VARIABLE_PITCH | FF_ROMAN},
        {"Liberation Mono", "Liberation Mono", FIXED_PITCH | FF_MODERN},
        {"Times New Roman", "Times New Roman", VARIABLE_PITCH | FF_ROMAN},
        {"courier new", "Courier New", FIXED_PITCH | FF_MODERN},
        {"Tahoma", "Tahoma", VARIABLE_PITCH | FF_SWISS},
    };
    for (const Case& c : cases)
    {
        const Walk walk = List(c.face);
        // Four is the least, regular, bold, italic and bold italic; a family with more weights
        // lists more.
        ASSERT_GE(walk.entries.size(), 4u) << c.face;
        std::set<std::pair<LONG, bool>> styles;
        for (const Entry& e : walk.entries)
        {
            const LOGFONTA& lf = e.elf.elfLogFont;
            EXPECT_EQ(std::string(lf.lfFaceName), c.shownAs);
            EXPECT_EQ(e.type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
            EXPECT_EQ(lf.lfPitchAndFamily, c.pitchAndFamily) << c.face;
            EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
            const TEXTMETRICA& tm = e.ntm.ntmTm;
            EXPECT_EQ(tm.tmWeight, lf.lfWeight);
            EXPECT_EQ(tm.tmItalic, lf.lfItalic);
            EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
            // Set for a variable pitch, as on Windows.
            EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0,
                      (c.pitchAndFamily & 3) == VARIABLE_PITCH);
            EXPECT_EQ((e.ntm.ntmTm.ntmFlags & NTM_ITALIC) != 0, lf.lfItalic != 0);
            // The bold flag starts at semibold, 600, and not at 700.
            EXPECT_EQ((e.ntm.ntmTm.ntmFlags & NTM_BOLD) != 0, lf.lfWeight >= FW_SEMIBOLD);
            if (lf.lfWeight == FW_BOLD && lf.lfItalic)
            {
                EXPECT_EQ(Text(e.elf.elfFullName), std::string(c.shownAs) + " " + Text(e.elf.elfStyle));
            }
            styles.insert({lf.lfWeight, lf.lfItalic != 0});
        }
        // The set drops repeats of the same weight and slant, so equal sizes mean that no style
        // came twice.
        EXPECT_EQ(styles.size(), walk.entries.size()) << c.face << ": a style listed twice";
        for (auto style :
             {std::pair<LONG, bool>{FW_NORMAL, false}, {FW_BOLD, false}, {FW_NORMAL, true}, {FW_BOLD, true}})
            EXPECT_TRUE(styles.count(style)) << c.face << " " << style.first << " " << style.second;
    }
    // The heavy face is heavy in each of its styles.
    const Walk black = List("Arial Black");
    // Without this check an empty list would pass the loop below unnoticed.
    ASSERT_FALSE(black.entries.empty());
    for (const Entry& e : black.entries)
        EXPECT_GE(e.elf.elfLogFont.lfWeight, FW_BLACK);
    EXPECT_TRUE(List("No Such Face Anywhere").entries.empty());
}

TEST_F(FontList, EveryFamilyOnceWithTheWindowsFacesUnderTheirNames)
{
    const Walk all = List("");
    std::set<std::string> names;
    for (const Entry& e : all.entries)
    {
        const std::string name = e.elf.elfLogFont.lfFaceName;
        // insert reports false in second for a name already present. Lower case makes two
        // spellings of one family count as a repeat.
        EXPECT_TRUE(names.insert(Lower(name)).second) << name << " listed twice";
        // One entry per family: its upright style (a family made only of italics, as some
        // calligraphic faces are, has none to list).
        if (e.elf.elfLogFont.lfItalic)
        {
            for (const Entry& style : List(name.c_str()).entries)
                EXPECT_TRUE(style.elf.elfLogFont.lfItalic) << name << " has an upright style to list";
        }
    }
    for (const char* face : {"Arial", "Arial Black", "Times New Roman", "Courier New", "MS Sans Serif",
                             "Tahoma", "Verdana", "Norvane Corpid", "Liberation Sans", "DejaVu Sans"})
        EXPECT_TRUE(names.count(Lower(face))) << face;

    // Each listed Windows face is drawn with the family its name is matched to.
    std::lock_guard<std::recursive_mutex> guard(win32::FontLock());
    // The font lock is held for the whole loop; it is recursive, so the same thread may take it
    // again within the calls made here.
    for (const Entry& e : all.entries)
    {
        const std::string name = e.elf.elfLogFont.lfFaceName;
        // An empty answer means that the name has no substitute, so there is nothing to compare.
        const std::string substitute = win32::SubstituteFamily(name);
        if (substitute.empty())
            continue;
        const win32::FontFile file = win32::MatchFontFile(name, e.elf.elfLogFont.lfWeight, false, false);
        const Walk styles = List(substitute.c_str());
        // The comparison only makes sense where the substitute family is installed; otherwise the
        // match may settle on another one.
        if (!styles.entries.empty())
        {
            EXPECT_EQ(Lower(file.family), Lower(substitute)) << name;
        }
    }

    // The other forms list the same families.
    Walk families, fonts;
    // A null face means all families, as the empty name does in the Ex form.
    EnumFontFamiliesA(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&families));
    EnumFontsA(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&fonts));
    EXPECT_EQ(families.entries.size(), all.entries.size());
    EXPECT_EQ(fonts.entries.size(), all.entries.size());
    Walk arial;
    EnumFontFamiliesA(nullptr, "Arial", Collect, reinterpret_cast<LPARAM>(&arial));
    EXPECT_EQ(arial.entries.size(), List("Arial").entries.size());
    // Only the Western faces are listed: another character set has none.
    EXPECT_TRUE(List("", 204 /* RUSSIAN_CHARSET */).entries.empty());
    // Asking for the Western set explicitly must find no fewer than asking for any set.
    EXPECT_EQ(List("", ANSI_CHARSET).entries.size(), all.entries.size());
}

TEST_F(FontList, TheCallbacksZeroStopsTheWalkAndItsLastAnswerIsTheResult)
{
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    Walk walk;
    walk.stopAfter = 3;
    EXPECT_EQ(EnumFontFamiliesExA(nullptr, &lf, Collect, reinterpret_cast<LPARAM>(&walk), 0), 0);
    EXPECT_EQ(walk.entries.size(), 3u);

    Walk answering;
    // Any answer but 0 continues the walk, and the last one is handed back, so an unusual 7 shows
    // that the result comes from the callback.
    answering.answer = 7;
    EXPECT_EQ(EnumFontFamiliesA(nullptr, "Liberation Sans", Collect, reinterpret_cast<LPARAM>(&answering)),
              7);
    EXPECT_GE(answering.entries.size(), 4u);

    Walk stopFonts;
    stopFonts.stopAfter = 1;
    EXPECT_EQ(EnumFontsA(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&stopFonts)), 0);
    EXPECT_EQ(stopFonts.entries.size(), 1u);

    // Nothing to list: the callback is never called.
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "No Such Face");
    // The walk already holds three entries with stopAfter at 3, so one more call would answer 0.
    // The result 1 therefore also shows that Collect was not called.
    EXPECT_EQ(EnumFontFamiliesExA(nullptr, &lf, Collect, reinterpret_cast<LPARAM>(&walk), 0), 1);
    // A null record or a null callback is refused with 0, the same value as a stopped walk.
    EXPECT_EQ(EnumFontFamiliesExA(nullptr, nullptr, Collect, 0, 0), 0);
    EXPECT_EQ(EnumFontFamiliesExA(nullptr, &lf, nullptr, 0, 0), 0);
}
