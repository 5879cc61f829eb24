// Text from the 8-bit code page (UTF-8 here) into 16-bit characters, as the clipboard's text
// formats need it.
#include "codepage.h"
#include "error.h"
#include "utf8.h"

#include <gtest/gtest.h>
#include <string>

TEST(CodePage, MultiByteToWideCharCountsConvertsAndRefuses)
{
    // Each row is converted three ways: without an output buffer to learn the size, into a buffer
    // of that size, and with an explicit byte count. CP_ACP and CP_UTF8 are both used on the same
    // bytes, so the two must decode alike.
    const struct
    {
        const char* name;
        std::string bytes;
        std::u16string wide; // terminator not included
    } rows[] = {
        {"ascii", "Cut", u"Cut"},
        {"two and three bytes", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", u"\u00E9t\u00E9 \u20AC"},
        {"four bytes: a surrogate pair", "\xF0\x9F\x93\xB7", u"\xD83D\xDCF7"},
        {"a stray byte stands as U+FFFD",
         "a\xFF"
         "b",
         u"a\uFFFD"
         "b"},
        {"a sequence cut short", "x\xE2\x82", u"x\uFFFD\uFFFD"},
        {"an encoded surrogate is no character", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each byte that belongs to no valid sequence costs one U+FFFD of its own: "x\xE2\x82"
        // becomes three units, so with the terminator needed is 4.
        const int needed = MultiByteToWideChar(CP_ACP, 0, row.bytes.c_str(), -1, nullptr, 0);
        ASSERT_EQ(needed, int(row.wide.size()) + 1) << "the terminator counts with -1";
        // The '#' filler makes a unit that the call leaves unwritten show up in the comparison.
        std::u16string out(size_t(needed), u'#');
        ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, row.bytes.c_str(), -1, out.data(), needed), needed);
        EXPECT_EQ(out, row.wide + u'\0');
        // An explicit length converts just those bytes, without a terminator.
        std::u16string exact(row.wide.size(), u'#');
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, row.bytes.data(), int(row.bytes.size()), exact.data(),
                                      int(exact.size())),
                  int(row.wide.size()));
        EXPECT_EQ(exact, row.wide);
    }

    char16_t small[2] = {u'#', u'#'};
    // With its terminator "abc" needs 4 units and there is room for 2. The last error is cleared
    // first, so the code checked below must come from this call.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[0], u'#') << "nothing written when it does not fit";
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // A length of -1 means up to the terminator; -2 is refused rather than read the same way.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -2, small, 2), 0);
}

TEST(CodePage, OneCharacterIsDecodedOnlyFromAWholeValidSequence)
{
    const struct
    {
        const char* name;
        std::string bytes;
        size_t length; // 0: no character starts at the first byte
        char32_t cp;
    } rows[] = {
        {"ascii", "A", 1, U'A'},
        {"two bytes", "\xC3\xBC", 2, 0xFC},
        {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
        {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
        {"the last character", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"only the first character", "\xC3\xBC\xC3\x9F", 2, 0xFC},
        {"cut short", "\xE2\x82", 0, 0},
        {"cut short by another character",
         "\xE2\x82"
         "A",
         0, 0},
        {"a continuation byte", "\x82", 0, 0},
        {"an overlong two", "\xC1\xBF", 0, 0},
        {"an overlong three", "\xE0\x9F\xBF", 0, 0},
        {"a surrogate", "\xED\xA0\x80", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"no lead byte", "\xF8\x88\x80\x80\x80", 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // 0x55 is the character of none of the rows, so finding it afterwards proves that a failed
        // decode left cp alone.
        char32_t cp = 0x55;
        EXPECT_EQ(win32::utf8::DecodeChar(row.bytes, 0, cp), row.length);
        EXPECT_EQ(cp, row.length ? row.cp : 0x55) << "untouched without a character";
        // The length a lead byte announces, whether or not its sequence is whole.
        const unsigned char lead = row.bytes[0];
        const size_t announced = win32::utf8::SequenceLength(lead);
        if (row.length)
        {
            EXPECT_EQ(announced, row.length);
        }
        // Zero is due for exactly the bytes 0x80 to 0xC1 and 0xF5 to 0xFF, which can start no
        // valid sequence. 0xE0 from the overlong row still announces a length although DecodeChar
        // refuses its sequence, so a non-zero length does not prove a character.
        EXPECT_EQ(announced == 0, lead >= 0x80 && (lead < 0xC2 || lead > 0xF4));
    }
    // A position inside the text, and one at its end.
    char32_t cp = 0;
    EXPECT_EQ(win32::utf8::DecodeChar("a\xC3\xA9", 1, cp), 2u);
    EXPECT_EQ(cp, char32_t(0xE9));
    EXPECT_EQ(win32::utf8::DecodeChar("a", 1, cp), 0u);
}

TEST(CodePage, APrefixThatFitsCutsNoCharacterInTwo)
{
    const struct
    {
        std::string text;
        size_t maxBytes, length;
    } rows[] = {
        {"abc", 2, 2},
        {"abc", 9, 3},
        {"a\xC3\xA9", 2, 1},
        {"a\xC3\xA9", 3, 3},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, 3},
        {"\xF0\x9F\x98\x80", 3, 0},
        {"a\xE2\x82", 2, 2}, // bytes of a broken sequence stand alone
    };
    // When the limit falls inside a whole character, the prefix ends before it: two 3-byte
    // characters in 5 bytes give 3, and a 4-byte one in 3 bytes gives 0. A limit beyond the text
    // gives the text's own length.
    for (const auto& row : rows)
        EXPECT_EQ(win32::utf8::WholeCharsPrefix(row.text, row.maxBytes), row.length)
            << row.text << " in " << row.maxBytes;
}
