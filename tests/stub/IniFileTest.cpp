// The setup-information reader: one text in every encoding and with every line end gives the
// same sections and keys; the reader's rules for quotes, repeats, case and stray lines.
#include "CIniFile.h"
#include "CStdioFileA.h"
#include "StubTestSupport.h"

#include <gtest/gtest.h>

using cptlib::CIniFile;
using stubtest::Q;
using stubtest::Shell;

namespace
{
// Nearly every line here stands for one rule of the reader, and ExpectTheSampleContent states the
// results, so the two must be changed together. "[Empty]" holds only a comment, "[MAIN]" repeats
// "[main]" in another case, and the first line belongs to no header.
const char* const kText = "top=above the headers\n"
                          "[main]\n"
                          "Culture = en-us\n"
                          "Count=12abc\n"
                          "Word=abc\n"
                          "; a comment=not a key\n"
                          "[LANG_de-DE]\n"
                          "Title=\"  Grüße aus Köln  \"\n"
                          "Half=\"open\n"
                          "Lone=\"\n"
                          "[Empty]\n"
                          "; only comments here\n"
                          "[lang_fr-fr]\n"
                          "Title=Bonjour\n"
                          "[MAIN]\n"
                          "culture=de-de\n"
                          "Extra=日本語\n"
                          "[a]=b\n";

// Replaces each "\n" by the given end and copies all other bytes, so multi-byte characters pass
// through whole.
std::string WithLineEnds(const std::string& text, const std::string& end)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? end : std::string(1, c);
    return out;
}

void ExpectTheSampleContent(const CIniFile& ini)
{
    std::vector<CString> names;
    ASSERT_TRUE(ini.GetSectionNames(names));
    // Four sections remain: the unnamed one for keys above the first header, and three named ones
    // in the order and spelling of their first appearance. "Empty" is missing because it has no
    // key, and "MAIN" went into "main". The indexing below relies on this count.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(names[1], "main");
    EXPECT_EQ(names[2], "LANG_de-DE");
    EXPECT_EQ(names[3], "lang_fr-fr");
    EXPECT_EQ(ini.GetString("", "top"), "above the headers");
    // Repeated in another case: one section, the later value in the first key's place.
    EXPECT_EQ(ini.GetString("Main", "CULTURE"), "de-de");
    EXPECT_EQ(ini.GetString("main", "extra"), "日本語");
    // A pair of quotes is removed and protects the spaces inside it. An opening quote without its
    // partner stays part of the value, while a quote standing alone gives empty text.
    EXPECT_EQ(ini.GetString("lang_DE-de", "title"), "  Grüße aus Köln  ");
    EXPECT_EQ(ini.GetString("LANG_de-DE", "Half"), "\"open");
    EXPECT_EQ(ini.GetString("LANG_de-DE", "Lone"), "");
    EXPECT_EQ(ini.GetString("lang_fr-fr", "Title"), "Bonjour");
    // The comment line contains "=", yet it must not become a key.
    EXPECT_EQ(ini.GetString("main", "; a comment", "none"), "none");
    EXPECT_EQ(ini.GetString("Empty", "x", "dflt"), "dflt");
    // "=" is tested before the brackets: the line is a key of the last section.
    EXPECT_EQ(ini.GetString("main", "[a]"), "b");
    // Leading digits are used, so "12abc" gives 12. A value without digits gives 0, not the
    // default; the default is for a missing key or section.
    EXPECT_EQ(ini.GetInt("main", "Count", 5), 12);
    EXPECT_EQ(ini.GetInt("main", "Word", 5), 0);
    EXPECT_EQ(ini.GetInt("main", "Missing", 5), 5);
    EXPECT_EQ(ini.GetInt("nowhere", "Count", -3), -3);
}
} // namespace

TEST(IniFile, ReadsTheSameFromEveryEncodingAndLineEnd)
{
    const std::string dir = testenv::MakeScratchDir("ini");
    const struct
    {
        const char* name;
        const char* end;
    } ends[] = {{"lf", "\n"}, {"cr", "\r"}, {"crlf", "\r\n"}, {"lfcr", "\n\r"}};
    for (const auto& e : ends)
    {
        const std::string base = dir + e.name;
        // Written without a mark, the text is reported as ANSI, but its UTF-8 letters must still
        // come back unchanged. The other three files are made from this one.
        ASSERT_TRUE(testenv::WriteFile(base + ".ansi.ini", WithLineEnds(kText, e.end)));
        // The octal bytes are EF BB BF, the UTF-8 byte order mark, by which the reader tells this
        // file from the one without a mark.
        Shell("{ printf '\\357\\273\\277'; cat " + Q(base + ".ansi.ini") + "; } > " + Q(base + ".utf8.ini"));
        // iconv writes no mark when the byte order is named in the target, so printf puts FF FE in
        // front, and FE FF for the big-endian file below.
        Shell("{ printf '\\377\\376'; iconv -f UTF-8 -t UTF-16LE " + Q(base + ".ansi.ini") + "; } > " +
              Q(base + ".le.ini"));
        Shell("{ printf '\\376\\377'; iconv -f UTF-8 -t UTF-16BE " + Q(base + ".ansi.ini") + "; } > " +
              Q(base + ".be.ini"));
        const struct
        {
            const char* suffix;
            cptlib::TextEncoding encoding;
        } files[] = {{".ansi.ini", cptlib::TextEncodingAnsi},
                     {".utf8.ini", cptlib::TextEncodingUtf8},
                     {".le.ini", cptlib::TextEncodingUtf16LE},
                     {".be.ini", cptlib::TextEncodingUtf16BE}};
        for (const auto& f : files)
        {
            SCOPED_TRACE(base + f.suffix);
            CIniFile ini;
            ASSERT_TRUE(ini.Load((base + f.suffix).c_str()));
            EXPECT_EQ(ini.GetEncoding(), f.encoding);
            EXPECT_EQ(ini.GetPath(), base + f.suffix);
            ExpectTheSampleContent(ini);
        }
    }
}

TEST(IniFile, MergesOrClearsAndReportsUnreadableFiles)
{
    const std::string dir = testenv::MakeScratchDir("ini2");
    ASSERT_TRUE(testenv::WriteFile(dir + "a.ini", "[s]\nk=1\n"));
    ASSERT_TRUE(testenv::WriteFile(dir + "b.ini", "[S]\nother=2\n[t]\nx=y"));
    CIniFile ini((dir + "a.ini").c_str());
    EXPECT_EQ(ini.GetInt("s", "k"), 1);
    // With false the new file is merged: "[S]" joins the existing "[s]", so k=1 stays beside
    // other=2. With true, further down, the old content is dropped first and k falls back to -1.
    ASSERT_TRUE(ini.Load((dir + "b.ini").c_str(), false));
    EXPECT_EQ(ini.GetInt("s", "k"), 1);
    EXPECT_EQ(ini.GetInt("s", "other"), 2);
    EXPECT_EQ(ini.GetString("t", "x"), "y"); // the last line needs no end
    ASSERT_TRUE(ini.Load((dir + "b.ini").c_str(), true));
    EXPECT_EQ(ini.GetInt("s", "k", -1), -1);

    SetLastError(0);
    EXPECT_FALSE(ini.Load((dir + "missing.ini").c_str(), false));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ini.GetString("t", "x"), "y"); // what was read stays
    // A failed load resets the encoding although the sections read earlier are kept.
    EXPECT_EQ(ini.GetEncoding(), cptlib::TextEncodingNone);
    bool thrown = false;
    try
    {
        // The third argument turns the failure into an exception instead of a false result.
        ini.Load((dir + "missing.ini").c_str(), false, true);
    }
    catch (CFileException* e)
    {
        thrown = e->m_lOsError == ERROR_FILE_NOT_FOUND;
        // MFC exceptions are thrown as pointers, and whoever catches one must release it with
        // Delete.
        e->Delete();
    }
    EXPECT_TRUE(thrown);

    // An empty file and a file of marks alone have no sections.
    ASSERT_TRUE(testenv::WriteFile(dir + "empty.ini", ""));
    ASSERT_TRUE(testenv::WriteFile(dir + "mark.ini", "\xFF\xFE"));
    for (const char* f : {"empty.ini", "mark.ini"})
    {
        CIniFile none;
        ASSERT_TRUE(none.Load((dir + f).c_str()));
        // The stale entry proves that the list is emptied even when the call returns false.
        std::vector<CString> names{CString("stale")};
        EXPECT_FALSE(none.GetSectionNames(names));
        EXPECT_TRUE(names.empty());
    }
}

TEST(TextDecoding, ConvertsCompletelyAndMarksStrayBytes)
{
    // Each round adds 2 + 2 + 3 bytes, 140000 in all, so a conversion through a small fixed buffer
    // would be noticed.
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "äö日";
    EXPECT_EQ(cptlib::Utf8ToString(big.c_str(), -1).str(), big);
    // The byte FF cannot occur in UTF-8 and becomes the replacement character, with its neighbours
    // kept. The literal is split because "c" is a hex digit and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(cptlib::Utf8ToString("ab\xFF"
                                   "c",
                                   4)
                  .str(),
              "ab\xEF\xBF\xBD"
              "c");
    EXPECT_EQ(cptlib::Utf8ToString(nullptr, 3), "");
    // A zero byte ends the text even when the given length reaches beyond it.
    EXPECT_EQ(cptlib::Utf8ToString("\0x", 2), "");
    // With their bytes exchanged these units are 0x0041 and 0x00E4, "A" and "ä". The length counts
    // units, not bytes, so 1 gives just "A", and -1 reads up to the zero.
    const WCHAR swapped[] = {0x4100, 0xE400, 0};
    EXPECT_EQ(cptlib::SwapUtf16Bytes(swapped, -1), "Aä");
    EXPECT_EQ(cptlib::SwapUtf16Bytes(swapped, 1), "A");
}

TEST(StdioFileA, WritesAndReadsLinesAsTheyStand)
{
    const std::string path = testenv::MakeScratchDir("stdio") + "SetupValues.dat";
    {
        // The inner block closes the file at its end, so that everything is written out before the
        // test reads it back.
        cptlib::CStdioFileA file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        file.WriteString("first\n");
        file.WriteString(std::string(300, 'x').c_str());
        file.WriteString("\n\nlast");
        bool threw = false;
        try
        {
            // Null text throws and writes nothing: the full comparison of the file below has no
            // trace of this call.
            file.WriteString(nullptr);
        }
        catch (CInvalidArgException* e)
        {
            threw = true;
            e->Delete();
        }
        EXPECT_TRUE(threw);
    }
    EXPECT_EQ(testenv::ReadFile(path), "first\n" + std::string(300, 'x') + "\n\nlast");
    cptlib::CStdioFileA file(path.c_str(), CFile::modeRead | CFile::typeText);
    CStringA line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(file.ReadString(line));
    // The line comes back whole in one call, however many reads its 300 characters need.
    EXPECT_EQ(line.str(), std::string(300, 'x'));
    ASSERT_TRUE(file.ReadString(line));
    // An empty line also gives empty text, so only the return value tells it from the end of the
    // file. The last line counts although no line end follows it.
    EXPECT_EQ(line, "");
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_EQ(line, "");
}
