// Strings, collections, files, exceptions and run-time classes of the class library.
#include "TestEnv.h"
#include "afxwin.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace
{

// Exercises the class library's strings, collections, files, exceptions and run-time classes, each
// test building its own objects. File tests write through the library and then check the result by
// another route, a plain binary stream or od, so that a wrong line-end translation cannot cancel
// itself out on reading. Library exceptions arrive as pointers, so whichever handler catches one
// must call Delete on it, here or in ThrowsAfx. The shape classes give the run-time class tests a
// two-step inheritance chain to walk and create from.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether the call throws the library's exception of kind E, which is freed as its catcher must.
template <class E, class F> bool ThrowsAfx(F&& call)
{
    try
    {
        call();
    }
    catch (E* e)
    {
        e->Delete();
        return true;
    }
    catch (CException* e)
    {
        // Another kind of library exception is freed too but yields the same false as no throw.
        // This handler must come second, because CException* would also match a derived E.
        // Anything else that is thrown passes on to gtest.
        e->Delete();
    }
    return false;
}

// The bytes of a file as od prints them, the oracle for line ends.
std::string OdBytes(const std::string& path)
{
    std::string out;
    // The single quotes keep blanks in the path within one shell word, so the path must hold no
    // quote itself.
    FILE* p = ::popen(("od -An -c '" + path + "'").c_str(), "r");
    if (!p)
        return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    ::pclose(p);
    // od pads each byte into a column and wraps its rows, so blanks and row ends are dropped to
    // get one comparable string. A newline byte survives, since od prints it as a backslash and an
    // n, but a space in the file vanishes too: "second line" comes out as "secondline".
    std::string squeezed;
    for (char c : out)
        if (c != ' ' && c != '\n')
            squeezed.push_back(c);
    return squeezed;
}

std::string Scratch(const char* name)
{
    return testenv::SandboxDir() + "/" + name;
}

class CShape : public CObject
{
    DECLARE_DYNCREATE(CShape)
  public:
    int sides = 0;
};
class CSquare : public CShape
{
    DECLARE_DYNCREATE(CSquare)
  public:
    // Four instead of the inherited 0 shows that creation by class ran this constructor and not
    // just the base's.
    CSquare() { sides = 4; }
};
// The second argument links a class to its base. IsKindOf follows these links, here from CSquare
// to CShape to CObject.
IMPLEMENT_DYNCREATE(CShape, CObject)
IMPLEMENT_DYNCREATE(CSquare, CShape)

} // namespace

TEST(CStringFormat, WindowsSizePrefixesAndWideConversionsFormat)
{
    CString s;
    // The first three values need more than 32 bits, so a size prefix that was ignored would cut
    // them. The width 5 pads 42 with three blanks.
    s.Format("%I64d|%I64u|%I64x|%5I64d", static_cast<long long>(-9000000000LL), 18446744073709551615ULL,
             static_cast<unsigned long long>(0xABCDEF012345ULL), static_cast<long long>(42));
    EXPECT_STREQ(s, "-9000000000|18446744073709551615|abcdef012345|   42");
    // Both %S and %ls get plain char text here and must print it as such, not read it as wchar_t.
    s.Format("%S and %ls, %d%%, %Iu", "wide", "texts", 50, static_cast<size_t>(7));
    EXPECT_STREQ(s, "wide and texts, 50%, 7");
    s.AppendFormat("/%s", "more");
    EXPECT_STREQ(s, "wide and texts, 50%, 7/more");
}

TEST(CStringText, Utf8PassesUnchangedAndCaseMappingIsAscii)
{
    CString s("  Grüße, Ωmega\t\n");
    s.Trim();
    EXPECT_STREQ(s, "Grüße, Ωmega");
    // Twelve characters are left after trimming, and ü, ß and Ω take two bytes each, which makes
    // 12 + 3 = 15.
    EXPECT_EQ(s.GetLength(), 15); // bytes
    CString upper(s);
    upper.MakeUpper();
    EXPECT_STREQ(upper, "GRüßE, ΩMEGA") << "only ASCII letters change";
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_NE(CString("Ä").CompareNoCase("ä"), 0);
    CString f;
    f.Format("%s", s.GetString());
    EXPECT_EQ(f, s);
}

TEST(CStringText, SearchCutAndReplace)
{
    const CString s("one,two,,three");
    EXPECT_EQ(s.Find(','), 3);
    // The start index is itself searched: from 4, the start of "two", the next comma is at 7.
    EXPECT_EQ(s.Find(',', 4), 7);
    EXPECT_EQ(s.Find("three"), 9);
    EXPECT_EQ(s.Find("four"), -1);
    EXPECT_EQ(s.Find('x', 99), -1);
    EXPECT_EQ(s.ReverseFind(','), 8);
    // The earliest position of either letter counts: w is at 5, h at 10.
    EXPECT_EQ(s.FindOneOf("wh"), 5);
    EXPECT_STREQ(s.Left(3), "one");
    EXPECT_STREQ(s.Right(5), "three");
    EXPECT_STREQ(s.Mid(4, 3), "two");
    // Counts and starts outside the text are clamped to an empty result instead of throwing,
    // unlike the bad indexes of GetAt and SetAt.
    EXPECT_STREQ(s.Mid(100), "");
    EXPECT_STREQ(s.Left(-2), "");
    EXPECT_STREQ(s.SpanExcluding(","), "one");
    int pos = 0;
    std::vector<std::string> tokens;
    // Tokenize moves pos past each token and sets it to -1 when none is left, so pos is tested
    // before the token is kept. The empty stretch between the commas at 7 and 8 gives no token,
    // hence three.
    for (CString t = s.Tokenize(",", pos); pos != -1; t = s.Tokenize(",", pos))
        tokens.push_back(t.GetString());
    EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
    CString r(s);
    // The pair must go first: it leaves "one,two;three" with a single comma for the next call.
    // Replacing single commas first would change three and leave no pair.
    EXPECT_EQ(r.Replace(",,", ";"), 1);
    EXPECT_EQ(r.Replace(',', '/'), 1);
    EXPECT_STREQ(r, "one/two;three");
    // Removing both o's leaves "ne/tw;three". With the bracket in front, deleting two characters
    // from index 1 takes out "ne".
    EXPECT_EQ(r.Remove('o'), 2);
    r.Insert(0, "[");
    r.Delete(1, 2);
    EXPECT_STREQ(r, "[/tw;three");
    CString trimmed("xxhixx");
    EXPECT_STREQ(trimmed.Trim('x'), "hi");
}

TEST(CStringText, BuffersAndBadIndexes)
{
    CString s;
    char* buf = s.GetBuffer(16);
    // GetBuffer(16) gives room for 16 characters and the terminator, hence the 17.
    std::snprintf(buf, 17, "%s", "written");
    // Without a length, ReleaseBuffer measures up to the terminator. It has to run before the
    // string is used again, or the length would not match the text.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 7);
    // The valid indexes are 0 to 6; the length itself is already out of range.
    EXPECT_TRUE(ThrowsAfx<CInvalidArgException>([&] { s.GetAt(7); }));
    try
    {
        s.SetAt(-1, 'x');
        FAIL();
    }
    catch (CException* e)
    {
        char text[100];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        e->Delete();
    }
}

TEST(CStringText, LoadStringReadsTheCallingModulesTable)
{
    // The test program's string table (tests/data/resources/strings.txt) is the module's own.
    CString s;
    EXPECT_FALSE(s.LoadString(65000));
    EXPECT_TRUE(s.IsEmpty());
}

TEST(Collections, MapsListsAndArraysKeepTheirOrderAndBounds)
{
    CMapStringToPtr map;
    int a = 1, b = 2;
    map.SetAt("alpha", &a);
    map["beta"] = &b;
    // Setting a key again replaces its value, so the count stays at two and the lookup finds b.
    map.SetAt("alpha", &b);
    EXPECT_EQ(map.GetCount(), 2);
    void* found = nullptr;
    ASSERT_TRUE(map.Lookup("alpha", found));
    EXPECT_EQ(found, &b);
    EXPECT_FALSE(map.Lookup("ALPHA", found)) << "keys compare exactly";
    std::vector<std::string> keys;
    for (POSITION p = map.GetStartPosition(); p;)
    {
        CString k;
        void* v;
        // GetNextAssoc fills the key and value and moves p on, leaving it null after the last
        // pair, which ends the loop.
        map.GetNextAssoc(p, k, v);
        keys.push_back(k.GetString());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(map.RemoveKey("alpha"));
    EXPECT_FALSE(map.RemoveKey("alpha"));

    CList<int, int> list;
    list.AddTail(2);
    list.AddTail(3);
    list.AddHead(1);
    POSITION three = list.Find(3);
    // The position found for 3 stays usable as an anchor, and 25 lands directly in front of it.
    list.InsertBefore(three, 25);
    std::vector<int> items;
    for (POSITION p = list.GetHeadPosition(); p;)
        items.push_back(list.GetNext(p));
    EXPECT_EQ(items, (std::vector<int>{1, 2, 25, 3}));
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(ThrowsAfx<CInvalidArgException>([&] { list.GetAt(nullptr); }));

    CMap<UINT, UINT, CString, LPCSTR> cp;
    // The map stores CString values but takes them as LPCSTR. The subscript makes the missing
    // entry first and then assigns to it.
    cp[1252] = "Western";
    cp.SetAt(1251, "Cyrillic");
    CString name;
    EXPECT_TRUE(cp.Lookup(1251, name));
    EXPECT_STREQ(name, "Cyrillic");

    CArray<int, int> arr;
    arr.Add(5);
    // Writing at index 3 stretches the array from one element to four.
    arr.SetAtGrow(3, 9);
    EXPECT_EQ(arr.GetSize(), 4);
    EXPECT_EQ(arr[3], 9);
    arr.InsertAt(0, 1);
    // The insertion made five elements starting 1, 5; removing index 1 drops the 5 and leaves
    // four, so index 4 is just past the end.
    arr.RemoveAt(1);
    EXPECT_EQ(arr.GetAt(0), 1);
    EXPECT_TRUE(ThrowsAfx<CInvalidArgException>([&] { arr.GetAt(4); }));
    // Five elements from index 2 would reach 7 in an array of four, and the call throws instead of
    // removing what is there.
    EXPECT_TRUE(ThrowsAfx<CInvalidArgException>([&] { arr.RemoveAt(2, 5); }));
}

TEST(CStdioFileText, NewlinesBecomeCrLfOnDiskAndReadBack)
{
    const std::string path = Scratch("handover.dat");
    {
        CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("first\nsecond line ü\n");
        f.WriteString("no end");
        // Closing writes out buffered text, so it must come before od reads the file.
        f.Close();
    }
    // The doubled backslashes stand for od's own escapes, and 303 274 are the two UTF-8 bytes of ü
    // in octal.
    EXPECT_EQ(OdBytes(path), "first\\r\\nsecondline303274\\r\\nnoend");
    CStdioFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "first");
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "second line ü");
    // A last line without a line end still counts as read; the call after it reports the end.
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "no end");
    EXPECT_FALSE(f.ReadString(line));
    f.SeekToBegin();
    char buffer[32] = {};
    // The buffer form keeps the newline that the CString form drops, with CR LF folded back to one
    // character.
    EXPECT_STREQ(f.ReadString(buffer, sizeof buffer), "first\n");
}

TEST(CStdioFileText, BinaryModeKeepsTheBytes)
{
    const std::string path = Scratch("binary.dat");
    CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    f.WriteString("a\nb\r\n");
    f.Close();
    EXPECT_EQ(Slurp(path), "a\nb\r\n");
    // The file is already closed, yet the null text is what gets reported.
    EXPECT_TRUE(ThrowsAfx<CInvalidArgException>([&] { f.WriteString(nullptr); }));
}

TEST(CFileErrors, AMissingFileThrowsWithItsCauseErrorAndName)
{
    const std::string path = Scratch("missing.txt");
    try
    {
        CFile f(path.c_str(), CFile::modeRead);
        FAIL() << "opened a missing file";
    }
    catch (CFileException* e)
    {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e->m_lOsError, ERROR_FILE_NOT_FOUND);
        EXPECT_STREQ(e->m_strFileName, path.c_str());
        char text[512];
        ASSERT_TRUE(e->GetErrorMessage(text, sizeof text));
        EXPECT_EQ(std::string(text), path + " was not found.");
        e->Delete();
    }
    CFile f;
    CFileException e;
    // With an exception object passed in, Open returns FALSE and fills it instead of throwing. The
    // object lives on the stack, so it gets no Delete. A missing folder counts as a bad path, not
    // a missing file.
    EXPECT_FALSE(f.Open(Scratch("no/such/file.txt").c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);
    EXPECT_EQ(e.m_lOsError, ERROR_PATH_NOT_FOUND);
}

TEST(CFileErrors, ShareModesHoldBetweenOpeners)
{
    const std::string path = Scratch("shared.bin");
    CFile writer(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
    writer.Write("12345", 5);
    EXPECT_EQ(writer.GetLength(), 5u);
    CFile other;
    CFileException e;
    EXPECT_FALSE(other.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    // The exclusive share lasts as long as the writer is open; the same Open that failed above
    // succeeds after this.
    writer.Close();
    ASSERT_TRUE(other.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &e));
    char buf[8] = {};
    // Eight bytes are asked for and five come back, which is how the end of the file shows. The
    // zeroed buffer ends the text for the comparison.
    EXPECT_EQ(other.Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "12345");
    EXPECT_EQ(other.GetFileName(), CString("shared.bin"));
}

TEST(RuntimeClasses, KindsAndCreationByName)
{
    CObject* o = RUNTIME_CLASS(CSquare)->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(o->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_EQ(static_cast<CSquare*>(o)->sides, 4);
    // The caller owns a created object and deletes it through the CObject base.
    delete o;
    CObject* byName = CRuntimeClass::CreateObject("CSquare");
    ASSERT_NE(byName, nullptr);
    EXPECT_STREQ(byName->GetRuntimeClass()->m_lpszClassName, "CSquare");
    delete byName;
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CException)->CreateObject(), nullptr) << "not creatable";
    EXPECT_NE(CRuntimeClass::FromName("CWnd"), nullptr) << "the library's own classes are listed";
}

TEST(ValidAddress, NullAndWrappingRangesOnly)
{
    int x = 0;
    EXPECT_TRUE(AfxIsValidAddress(&x, sizeof x));
    EXPECT_FALSE(AfxIsValidAddress(nullptr, 1));
    // Sixteen bytes from five below the top of the address space's end would wrap round to zero.
    // The address is merely tested, not read.
    EXPECT_FALSE(AfxIsValidAddress(reinterpret_cast<void*>(~uintptr_t{0} - 4), 16));
}
