/*
 * Checks a string class from construction and capacity through searching, splitting, comparing,
 * formatting and number parsing to its binary form in a stream. Results are mostly compared
 * through the helper S, which copies by length, so zero bytes inside a text are not lost. The
 * tables concentrate on edges such as empty text, counts past the end and negative arguments. For
 * the stream form, a GMemStream over a small local array serves first as target, then as source.
 */
#include "GString.h"
#include "GMemStream.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

std::string S(const GString& s)
{
    return std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

std::vector<std::string> Pieces(const GStringVector& v)
{
    std::vector<std::string> r;
    for (const GString& s : v)
        r.push_back(S(s));
    return r;
}

} // namespace

TEST(GString, ConstructionAndCapacity)
{
    GString empty;
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetCapacity(), 32);
    EXPECT_STREQ(empty.GetData(), "");

    GString seven(7);
    EXPECT_EQ(S(seven), "7");
    EXPECT_EQ(seven.GetCapacity(), 1024);

    EXPECT_EQ(S(GString(4000000000u)), "4000000000");
    EXPECT_EQ(S(GString(static_cast<const char*>(nullptr))), "");

    // A zero character counts as text, so the length is 1. Index 1, equal to the length, is still
    // readable and gives the terminator.
    GString zero('\0');
    EXPECT_EQ(zero.GetLength(), 1);
    EXPECT_EQ(zero[0], '\0');
    EXPECT_EQ(zero[1], '\0');

    EXPECT_EQ(S(GString(1.5, 2)), "1.50");
    EXPECT_EQ(S(GString(1.5, -1)), "1.500000");
    EXPECT_EQ(S(GString(2.25f, 1)), "2.2"); // round-half-even of printf on an exact binary half
}

TEST(GString, CapacityFollowsTheLengthNotTheSource)
{
    GString big;
    big.Format("%0500d", 1); // capacity 1024
    ASSERT_EQ(big.GetCapacity(), 1024);
    GString copy(big);
    EXPECT_EQ(copy.GetCapacity(), 512); // 500 characters and the terminator fit in 512

    // A short text assigned to a large buffer shrinks it; a buffer of 128 bytes or less stays.
    big = "abc";
    // 3 characters and the terminator give 4. The small string below keeps its 32 bytes although 2
    // would do, being under the 128-byte limit.
    EXPECT_EQ(big.GetCapacity(), 4);
    GString small;
    small = "x";
    EXPECT_EQ(small.GetCapacity(), 32);
}

TEST(GString, AppendingToItselfDoublesIt)
{
    GString s("abc");
    s += s;
    EXPECT_EQ(S(s), "abcabc");
    EXPECT_EQ(s.GetData()[6], '\0');
    for (int i = 0; i < 10; ++i)
        s += s;
    EXPECT_EQ(s.GetLength(), 6 * 1024);
    // Appending a pointer into our own buffer survives the reallocation.
    GString t("0123456789");
    // The source 56789 lies in the very buffer that may be replaced, so it has to be copied before
    // the old buffer is released.
    t += t.GetData() + 5;
    EXPECT_EQ(S(t), "012345678956789");
    EXPECT_EQ(S("x" + GString("y") + GString("z")), "xyz");
    t += static_cast<const char*>(nullptr);
    EXPECT_EQ(t.GetLength(), 15);
}

TEST(GString, Parts)
{
    // A count past the end is cut, and a negative count to Left or Right gives the whole string,
    // not an empty one.
    const GString hello("hello");
    struct Case
    {
        GString got;
        const char* want;
    } cases[] = {
        {hello.Mid(2, 100), "llo"}, {hello.Mid(0, 0), ""},      {hello.Mid(1, 3), "ell"},
        {hello.Mid(5), ""},         {hello.Mid(1), "ello"},     {hello.Left(-1), "hello"},
        {hello.Left(2), "he"},      {hello.Left(9), "hello"},   {hello.Right(0), ""},
        {hello.Right(2), "lo"},     {hello.Right(-3), "hello"}, {GString("abc").Right(9), "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(c.got), c.want);
}

TEST(GString, Insert)
{
    GString s("ac");
    s.Insert(1, 'b');
    EXPECT_EQ(S(s), "abc");
    s.Insert(s.GetLength(), 'd');
    EXPECT_EQ(S(s), "abcd");
    s.Insert(s.GetLength() + 1, 'x');
    s.Insert(-1, 'x');
    EXPECT_EQ(S(s), "abcd");
    s.Insert(0, '_');
    EXPECT_EQ(S(s), "_abcd");
}

TEST(GString, Searching)
{
    const GString hello("hello");
    // The two directions treat an empty search text differently: Find reports no match, FindLast
    // reports the length, 5.
    EXPECT_EQ(hello.Find(""), -1);
    EXPECT_EQ(hello.FindLast(""), 5);
    EXPECT_EQ(hello.Find("lo", 4), -1);
    EXPECT_EQ(hello.Find("lo", 3), 3);
    EXPECT_EQ(hello.Find("l"), 2);
    EXPECT_EQ(hello.Find("l", -1), -1);
    EXPECT_EQ(hello.Find("hello!"), -1);
    EXPECT_EQ(hello.FindLast("l"), 3);
    EXPECT_EQ(hello.FindLast("hello!"), -1);
    EXPECT_EQ(hello.FindLast("x"), -1);
    // Zero characters inside the text are searched like any byte.
    GString z("a");
    z += '\0';
    z += "b";
    EXPECT_EQ(z.Find("b"), 2);
}

TEST(GString, SplitKeepsEmptyPiecesButNoTrailingOne)
{
    struct Case
    {
        const char* text;
        const char* sep;
        // An empty piece counts before the first separator and between two, but not after the
        // last: a;;b gives three pieces, a;b; only two, and a lone ; gives one. An empty separator
        // leaves the text whole.
        std::vector<std::string> want;
    } cases[] = {
        {"", ";", {}},
        {";", ";", {""}},
        {"a;", ";", {"a"}},
        {";a", ";", {"", "a"}},
        {"a;;b", ";", {"a", "", "b"}},
        {"a;b;", ";", {"a", "b"}},
        {"a;b", "", {"a;b"}},
        {"1::2::", "::", {"1", "2"}},
        {"abc", ";", {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pieces(GString(c.text).Split(c.sep)), c.want) << "'" << c.text << "' at '" << c.sep << "'";
}

TEST(GString, JoinAndContains)
{
    GStringVector v = GString("a;;b").Split(";");
    EXPECT_EQ(S(v.Join(", ")), "a, , b");
    EXPECT_EQ(S(GStringVector().Join(";")), "");
    EXPECT_TRUE(v.Contains(""));
    EXPECT_TRUE(v.Contains("b"));
    EXPECT_FALSE(v.Contains("B"));
}

TEST(GString, ReplaceAndUnescape)
{
    EXPECT_EQ(S(GString("R&&").Replace("&&", "&")), "R&");
    EXPECT_EQ(S(GString("&&").Replace("&&", "x")), "x");
    EXPECT_EQ(S(GString("aaa").Replace("aa", "b")), "ba");
    EXPECT_EQ(S(GString("abc").Replace("", "x")), "abc");
    EXPECT_EQ(S(GString("a.b.c").Replace(".", "::")), "a::b::c");

    // In memory each escaped pair here is one real backslash. A backslash directly before an n
    // becomes a line break with it. A doubled backslash is no escape of its own: the first stays
    // and the second pairs with the n. A lone one at the end stays.
    GString u("one\\ntwo\\\\n\\");
    u.UnescapeNewlines();
    EXPECT_EQ(S(u), "one\ntwo\\\n\\");
}

TEST(GString, Comparison)
{
    EXPECT_LT(GString("ab").Compare("abc"), 0);
    EXPECT_GT(GString("abc").Compare(GString("ab")), 0);
    EXPECT_LT(GString("B").Compare("a"), 0);
    EXPECT_GT(GString("\xE9").Compare("z"), 0); // bytes compare unsigned
    EXPECT_EQ(GString("abc").Compare("abc"), 0);
    EXPECT_EQ(GString("ABC").CompareNoCase("abc"), 0);
    // The two bytes differ by 0x20, just like an ASCII letter pair, but folding stops at ASCII, so
    // they stay different.
    EXPECT_NE(GString("\xC9").CompareNoCase("\xE9"), 0);
    EXPECT_TRUE(GString("ab") < GString("abc"));
    EXPECT_FALSE(GString("b") < GString("abc"));

    // The typed pointer selects the const char* comparison. Null does not equal even the empty
    // string, although constructing from null gives an empty string.
    const char* null = nullptr;
    EXPECT_FALSE(GString("") == null);
    EXPECT_FALSE(null == GString(""));
    EXPECT_TRUE(GString("") != null);
    EXPECT_TRUE(GString("x") == "x");
    EXPECT_TRUE("x" == GString("x"));
    EXPECT_TRUE(GString("x") != GString("y"));
}

TEST(GString, ToLowerIsAsciiOnlyAndEndsAtZero)
{
    // The characters @, [ and ` sit right beside the letter ranges in ASCII and would expose a
    // range check that is off by one.
    EXPECT_EQ(S(GString("AbZ\xC9@[`").ToLower()), "abz\xC9@[`");
    GString z("AB");
    z += '\0';
    z += "CD";
    EXPECT_EQ(S(z.ToLower()), "ab");
}

TEST(GString, FormattingIsCutAt1023)
{
    GString s;
    s.Format("%s-%d", "n", 42);
    EXPECT_EQ(S(s), "n-42");
    std::string longText(3000, 'q');
    s.Format("%s", longText.c_str());
    EXPECT_EQ(s.GetLength(), 1023);
    EXPECT_EQ(S(s), longText.substr(0, 1023));

    // Formatting a string's own text into itself.
    GString self("abc");
    // The argument points into the string being replaced, so the result has to be complete before
    // the old text is overwritten.
    self.Format("<%s>", self.GetData());
    EXPECT_EQ(S(self), "<abc>");

    GString d;
    d.FormatDouble(2.0 / 3.0, 3);
    EXPECT_EQ(S(d), "0.667");
}

TEST(GString, NumberParsing)
{
    // Conversion stops at the first character that does not fit and still returns true, with 0 if
    // nothing was read. Hex needs a lower-case 0x, so 0X1F stops after the 0, and 0xffffffff wraps
    // to -1.
    struct IntCase
    {
        const char* text;
        int want;
    } ints[] = {
        {"0x1F", 31}, {"0X1F", 0}, {" -12", -12}, {"abc", 0}, {"12abc", 12},      {"+7", 7},
        {"0x", 0},    {"0xZ", 0},  {"0", 0},      {"", 0},    {"0xffffffff", -1},
    };
    for (const IntCase& c : ints)
    {
        int v = 12345;
        EXPECT_TRUE(GString(c.text).ToInt(v));
        EXPECT_EQ(v, c.want) << c.text;
    }

    unsigned int u = 0;
    EXPECT_TRUE(GString("-1").ToUInt(u));
    EXPECT_EQ(u, 0xFFFFFFFFu);

    unsigned char uc = 9;
    // ToUChar checks the range 0 to 255 and leaves the target alone on failure, whereas ToUInt
    // above wraps -1 and succeeds.
    EXPECT_FALSE(GString("256").ToUChar(uc));
    EXPECT_EQ(uc, 9);
    EXPECT_FALSE(GString("-1").ToUChar(uc));
    EXPECT_TRUE(GString("255").ToUChar(uc));
    EXPECT_EQ(uc, 255);

    double d = 0;
    EXPECT_TRUE(GString("1,5").ToDouble(d));
    EXPECT_EQ(d, 1.0);
    EXPECT_TRUE(GString("-2.5e2").ToDouble(d));
    EXPECT_EQ(d, -250.0);
    EXPECT_TRUE(GString("x").ToDouble(d));
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(GString(" 0x10").ToDouble(d)); // decimal only
    EXPECT_EQ(d, 0.0);
    float f = 0;
    EXPECT_TRUE(GString("0.25").ToFloat(f));
    EXPECT_EQ(f, 0.25f);
}

TEST(GString, StreamForm)
{
    unsigned char buf[16] = {};
    GMemStream out(buf, sizeof buf, 1);
    ASSERT_TRUE(GString("ab").Write(out));
    // Four length bytes, lowest first, then the text without its terminator: 4 + 2 = 6.
    EXPECT_EQ(out.Tell(), 6);
    const unsigned char want[] = {2, 0, 0, 0, 'a', 'b'};
    EXPECT_EQ(0, std::memcmp(buf, want, sizeof want));

    GMemStream in(buf, 6, 0);
    GString back("old");
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(S(back), "ab");

    // Fewer bytes than announced: failure and the empty string.
    unsigned char shortRec[] = {5, 0, 0, 0, 'a'};
    GMemStream shortIn(shortRec, sizeof shortRec, 0);
    GString s("keep?");
    EXPECT_FALSE(s.Read(shortIn));
    EXPECT_EQ(s.GetLength(), 0);

    // A negative or huge stored length fails the same way without allocating it.
    unsigned char negative[] = {0xff, 0xff, 0xff, 0xff};
    GMemStream negIn(negative, sizeof negative, 0);
    EXPECT_FALSE(s.Read(negIn));
    unsigned char huge[] = {0xff, 0xff, 0xff, 0x7f, 'x'};
    GMemStream hugeIn(huge, sizeof huge, 0);
    EXPECT_FALSE(s.Read(hugeIn));
    EXPECT_EQ(s.GetLength(), 0);

    // A write that does not fit reports failure.
    unsigned char tiny[5];
    // The record needs 6 bytes, one more than the array holds.
    GMemStream tinyOut(tiny, sizeof tiny, 1);
    EXPECT_FALSE(GString("ab").Write(tinyOut));
}
