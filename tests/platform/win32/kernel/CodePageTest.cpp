// Text from the 8-bit code page (UTF-8 here) into 16-bit characters, as the clipboard's text
// formats need it.
#include "codepage.h"
#include "error.h"

#include <gtest/gtest.h>
#include <string>

TEST(CodePage, MultiByteToWideCharCountsConvertsAndRefuses)
{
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
        const int needed = MultiByteToWideChar(CP_ACP, 0, row.bytes.c_str(), -1, nullptr, 0);
        ASSERT_EQ(needed, int(row.wide.size()) + 1) << "the terminator counts with -1";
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
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[0], u'#') << "nothing written when it does not fit";
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -2, small, 2), 0);
}
