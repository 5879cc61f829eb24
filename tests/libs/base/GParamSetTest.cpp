/*
 * Checks the typed parameter arrays (GParamInt, GParamString and their kin), the GParamSet that
 * keeps them under names, and the vector of such sets. A parameter turns its values into text and
 * back; a set adds typed access, deep copies, comparison and merging, and writes each parameter to
 * an INI section as type text, colon and value text. Reading a section back is narrower than
 * writing it: it yields only single Int and Bool values. A set is itself a parameter, so sets and
 * plain parameters can be compared through the same base class.
 */
#include "GParamSet.h"
#include "GIniFile.h"
#include "GParam.h"
#include "TestEnv.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>

namespace
{

std::string Str(const GString& s)
{
    // The length is passed so that the copy doesn't depend on a closing zero.
    return std::string(s.GetData(), s.GetLength());
}

TEST(GParamTest, TypeCodesTypeTextsAndValueTexts)
{
    struct Case
    {
        // Returns a new object that the caller owns; the loop below puts it into a unique_ptr at
        // once.
        std::function<GParam*()> make;
        int type;
        const char* typeText;
        const char* text;
    };
    // The bracketed count appears only when there are values: a fresh GParamInt has the type text
    // "Int" and an empty value text. Floating-point values have six decimals, bools are 1 or 0,
    // and values are joined with ";". The extremes 255, 2147483647 and 4294967295 show that each
    // type prints its full range.
    const Case cases[] = {
        {[]
         {
             auto* p = new GParamUChar;
             const unsigned char v[] = {1, 2, 255};
             p->SetValues(v, 3);
             return p;
         },
         2, "UChar[3]", "1;2;255"},
        {[]
         {
             auto* p = new GParamInt;
             const int v[] = {5};
             p->SetValues(v, 1);
             return p;
         },
         3, "Int[1]", "5"},
        {[]
         {
             auto* p = new GParamInt;
             const int v[] = {-3, 0, 2147483647};
             p->SetValues(v, 3);
             return p;
         },
         3, "Int[3]", "-3;0;2147483647"},
        {[]
         {
             auto* p = new GParamUInt;
             const unsigned v[] = {4294967295u};
             p->SetValues(v, 1);
             return p;
         },
         4, "UInt[1]", "4294967295"},
        {[]
         {
             auto* p = new GParamFloat;
             const float v[] = {0.5f, -1.25f};
             p->SetValues(v, 2);
             return p;
         },
         5, "Float[2]", "0.500000;-1.250000"},
        {[]
         {
             auto* p = new GParamDouble;
             const double v[] = {0.5, 1.0};
             p->SetValues(v, 2);
             return p;
         },
         6, "Double[2]", "0.500000;1.000000"},
        {[]
         {
             auto* p = new GParamBool;
             const bool v[] = {true, false};
             p->SetValues(v, 2);
             return p;
         },
         7, "Bool[2]", "1;0"},
        {[]
         {
             auto* p = new GParamString;
             const GString v[] = {GString("Standard")};
             p->SetValues(v, 1);
             return p;
         },
         8, "String[1]", "Standard"},
        {[] { return new GParamInt; }, 3, "Int", ""},
        {[] { return new GParamString; }, 8, "String", ""},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<GParam> p(c.make());
        EXPECT_EQ(p->GetType(), c.type) << c.typeText;
        EXPECT_EQ(Str(p->GetTypeText()), c.typeText);
        EXPECT_EQ(Str(p->ToText()), c.text) << c.typeText;
        EXPECT_EQ(Str(p->GetExtraText()), "") << c.typeText;
        // A clone is of the same kind and content.
        std::unique_ptr<GParam> clone(p->Clone());
        EXPECT_EQ(clone->GetType(), c.type);
        // Compared through the base class, so a clone of another type or count would fail even if
        // its text looked alike.
        EXPECT_TRUE(clone->IsEqual(*p)) << c.typeText;
        EXPECT_FALSE(clone->IsNotEqual(*p)) << c.typeText;
        EXPECT_EQ(Str(clone->ToText()), c.text);
    }
}

TEST(GParamTest, FromTextNeedsTheExactCount)
{
    GParamInt p;
    const int v[] = {7, 8, 9};
    p.SetValues(v, 3);
    // The number of pieces is compared with the count before anything is stored, so a mismatch in
    // either direction leaves 7;8;9 whole.
    EXPECT_FALSE(p.FromText("1;2", 3));
    EXPECT_EQ(Str(p.ToText()), "7;8;9");
    EXPECT_FALSE(p.FromText("1;2;3;4", 3));
    EXPECT_EQ(Str(p.ToText()), "7;8;9");
    EXPECT_FALSE(p.FromText("1", -1));
    // Conversion is lenient: "abc" reads as 0 and "0x10" as 16, and neither makes the call fail.
    EXPECT_TRUE(p.FromText("1;abc;0x10", 3));
    EXPECT_EQ(Str(p.ToText()), "1;0;16");
    // The count asked for need not be the present one: the array changes from three values to two.
    EXPECT_TRUE(p.FromText("4;5", 2));
    EXPECT_EQ(Str(p.GetTypeText()), "Int[2]");
    EXPECT_EQ(Str(p.ToText()), "4;5");
    // A trailing ";" yields no empty piece.
    EXPECT_TRUE(p.FromText("6;", 1));
    EXPECT_EQ(Str(p.ToText()), "6");
}

TEST(GParamTest, FromTextStopsAtTheFirstFailingPiece)
{
    GParamUChar p;
    const unsigned char v[] = {7, 8, 9};
    p.SetValues(v, 3);
    // Pieces are stored one by one. 1 is already in place when 300 proves too large for an
    // unsigned char, so the result is 1;8;9: a failed call can leave a mix of new and old values.
    EXPECT_FALSE(p.FromText("1;300;3", 3));
    EXPECT_EQ(Str(p.ToText()), "1;8;9");
    // Here the first piece is out of range, so nothing more changes.
    EXPECT_FALSE(p.FromText("-1;2;3", 3));
    EXPECT_EQ(Str(p.ToText()), "1;8;9");
    // Text that is no number reads as 0, which is in range.
    EXPECT_TRUE(p.FromText("1;x;3", 3));
    EXPECT_EQ(Str(p.ToText()), "1;0;3");
}

// Taking part of its own array as the new values, with another count, must copy before freeing.
TEST(GParamTest, SetValuesFromItsOwnArray)
{
    GParamInt ints;
    const int v[] = {7, 8, 9, 10};
    ints.SetValues(v, 4);
    // The source points into the array that is about to be replaced. Freeing it first would leave
    // the pointer dangling, and the expected 8;9 would be read from released memory.
    ints.SetValues(ints.GetValues() + 1, 2);
    EXPECT_EQ(Str(ints.GetTypeText()), "Int[2]");
    EXPECT_EQ(Str(ints.ToText()), "8;9");
    // Same array and same count: the values have to survive being assigned to themselves.
    ints.SetValues(ints.GetValues(), 2);
    EXPECT_EQ(Str(ints.ToText()), "8;9");

    // Strings own memory of their own, so here a premature release would destroy the text as well
    // as the array. The long texts make a stale read easier to notice.
    GParamString strings;
    const GString s[] = {GString("a rather long first value"), GString("second, also long enough"),
                         GString("third")};
    strings.SetValues(s, 3);
    strings.SetValues(strings.GetValues() + 1, 1);
    ASSERT_EQ(strings.GetCount(), 1);
    EXPECT_EQ(Str(strings.GetValues()[0]), "second, also long enough");
    // A count of 0 drops the array altogether: GetValues then gives a null pointer.
    strings.SetValues(strings.GetValues(), 0);
    EXPECT_EQ(strings.GetCount(), 0);
    EXPECT_EQ(strings.GetValues(), nullptr);
}

TEST(GParamTest, ElementsFromText)
{
    GParamBool b;
    // Only the exact text "0" is false. "00" and " 0" with its leading blank are other texts and
    // so count as true, as does "yes".
    EXPECT_TRUE(b.FromText("0;1;yes;00; 0", 5));
    EXPECT_EQ(Str(b.ToText()), "0;1;1;1;1");

    GParamString s;
    // An empty piece between two separators counts as a value, unlike the nothing after a trailing
    // one, so this text has three pieces.
    EXPECT_TRUE(s.FromText("a b;;c", 3));
    EXPECT_EQ(s.GetValues()[0], "a b");
    EXPECT_EQ(s.GetValues()[1], "");
    EXPECT_EQ(s.GetValues()[2], "c");
    // A single empty string does not read back with the count 1.
    EXPECT_FALSE(s.FromText("", 1));

    GParamDouble d;
    EXPECT_TRUE(d.FromText("2.200000;-1e3;x", 3));
    EXPECT_DOUBLE_EQ(d.GetValues()[0], 2.2);
    EXPECT_DOUBLE_EQ(d.GetValues()[1], -1000.0);
    EXPECT_DOUBLE_EQ(d.GetValues()[2], 0.0);

    GParamUInt u;
    // A negative text is accepted here and wraps around to the largest unsigned value, whereas
    // GParamUChar refuses "-1".
    EXPECT_TRUE(u.FromText("-1", 1));
    EXPECT_EQ(u.GetValues()[0], 4294967295u);
}

TEST(GParamTest, EqualityNeedsTypeCountAndValues)
{
    // The list's array lives only as long as the call, which is enough because SetValues copies
    // the values.
    auto ints = [](std::initializer_list<int> v)
    {
        auto p = std::make_unique<GParamInt>();
        p->SetValues(v.begin(), static_cast<int>(v.size()));
        return p;
    };
    auto a = ints({1, 2});
    EXPECT_TRUE(a->IsEqual(*ints({1, 2})));
    EXPECT_FALSE(a->IsEqual(*ints({1, 3})));
    EXPECT_FALSE(a->IsEqual(*ints({1})));
    EXPECT_TRUE(a->IsNotEqual(*ints({2, 1})));
    GParamUInt u;
    const unsigned v[] = {1, 2};
    u.SetValues(v, 2);
    // Count and numbers agree, so only the type code can tell the two apart.
    EXPECT_FALSE(a->IsEqual(u)) << "type codes differ";
    GParamSet set;
    EXPECT_FALSE(a->IsEqual(set));
    // Two parameters of one type without values are equal.
    EXPECT_TRUE(GParamInt().IsEqual(GParamInt()));
}

TEST(GParamSetTest, TypedAccessors)
{
    GParamSet set;
    EXPECT_TRUE(set.SetInt("Radius", 5));
    int i = -1;
    EXPECT_TRUE(set.GetInt("Radius", i));
    EXPECT_EQ(i, 5);
    int two[2] = {-1, -1};
    // The count has to match exactly: one stored value can't fill an array of two, and the output
    // isn't touched.
    EXPECT_FALSE(set.GetInts("Radius", two, 2));
    EXPECT_EQ(two[0], -1);
    unsigned u = 99;
    EXPECT_FALSE(set.GetUInt("Radius", u)) << "type code 4 is not 3";
    EXPECT_EQ(u, 99u);
    EXPECT_FALSE(set.GetInt("radius", i)) << "keys are case-sensitive";
    EXPECT_TRUE(set.HasInt("Radius"));
    EXPECT_FALSE(set.HasBool("Radius"));

    // A name holds one parameter at a time. Setting it with another type replaces the old one, so
    // the Int reading fails from here on and leaves its output alone.
    EXPECT_TRUE(set.SetBool("Radius", true));
    EXPECT_FALSE(set.HasInt("Radius"));
    EXPECT_TRUE(set.HasBool("Radius"));
    EXPECT_TRUE(set.HasParam("Radius", GParam::TypeBool));
    i = -1;
    EXPECT_FALSE(set.GetInt("Radius", i));
    EXPECT_EQ(i, -1);
    bool b = false;
    EXPECT_TRUE(set.GetBool("Radius", b));
    EXPECT_TRUE(b);

    const unsigned char uc[] = {1, 2, 3};
    EXPECT_TRUE(set.SetUChars("Bytes", uc, 3));
    unsigned char ucOut[3] = {};
    EXPECT_TRUE(set.GetUChars("Bytes", ucOut, 3));
    EXPECT_EQ(ucOut[2], 3);
    // Asking for fewer values than stored fails too; there is no partial read.
    EXPECT_FALSE(set.GetUChars("Bytes", ucOut, 2));

    const int ints[] = {4, 5, 6};
    EXPECT_TRUE(set.SetInts("Ints", ints, 3));
    int intsOut[3] = {};
    EXPECT_TRUE(set.GetInts("Ints", intsOut, 3));
    EXPECT_EQ(intsOut[1], 5);
    // Reusing the parameter with another count reallocates it.
    EXPECT_TRUE(set.SetInts("Ints", ints, 2));
    EXPECT_FALSE(set.GetInts("Ints", intsOut, 3));
    EXPECT_TRUE(set.GetInts("Ints", intsOut, 2));

    EXPECT_TRUE(set.SetUInt("U", 7u));
    EXPECT_TRUE(set.GetUInt("U", u));
    EXPECT_EQ(u, 7u);
    const unsigned us[] = {8u, 9u};
    EXPECT_TRUE(set.SetUInts("Us", us, 2));
    unsigned usOut[2] = {};
    EXPECT_TRUE(set.GetUInts("Us", usOut, 2));
    EXPECT_EQ(usOut[1], 9u);

    EXPECT_TRUE(set.SetFloat("F", 1.5f));
    float f = 0;
    EXPECT_TRUE(set.GetFloat("F", f));
    EXPECT_EQ(f, 1.5f);
    double d = 0;
    // No conversion takes place between number types: a Float isn't readable as a Double.
    EXPECT_FALSE(set.GetDoubles("F", &d, 1));

    const double ds[] = {0.25, 0.75};
    EXPECT_TRUE(set.SetDoubles("D", ds, 2));
    double dsOut[2] = {};
    EXPECT_TRUE(set.GetDoubles("D", dsOut, 2));
    EXPECT_EQ(dsOut[1], 0.75);

    EXPECT_TRUE(set.SetString("S", "Standard"));
    GString s("x");
    EXPECT_TRUE(set.GetString("S", s));
    EXPECT_EQ(s, "Standard");
    EXPECT_FALSE(set.GetString("Missing", s));
    EXPECT_EQ(s, "Standard");

    // A null pointer is fine with a count of 0. The entry still exists, so reading 0 values
    // succeeds while reading one fails.
    EXPECT_TRUE(set.SetInts("None", nullptr, 0));
    EXPECT_TRUE(set.GetInts("None", nullptr, 0));
    EXPECT_FALSE(set.GetInts("None", two, 1));
}

TEST(GParamSetTest, CopiesAreDeepAndIgnoreTheName)
{
    GParamSet a;
    a.name = "Preset A";
    a.SetInt("Radius", 5);
    a.SetString("Mode", "Soft");

    GParamSet copy(a);
    // The name isn't part of the content: a copy starts without one, and equality ignores it.
    EXPECT_EQ(copy.name, "");
    EXPECT_TRUE(copy.IsEqual(a));
    copy.SetInt("Radius", 6);
    int r = 0;
    ASSERT_TRUE(a.GetInt("Radius", r));
    EXPECT_EQ(r, 5) << "the copy shares a parameter with the original";
    EXPECT_TRUE(copy.IsNotEqual(a));
    EXPECT_TRUE(copy != a);

    GParamSet b;
    b.name = "Preset B";
    b.SetBool("Old", true);
    // Assignment replaces the whole content, so "Old" disappears, but the target keeps its own
    // name.
    b = a;
    EXPECT_EQ(b.name, "Preset B");
    EXPECT_FALSE(b.HasBool("Old"));
    EXPECT_TRUE(b == a);
    // Self-assignment has to keep the content; clearing the target before copying would empty the
    // source as well.
    b = b;
    EXPECT_TRUE(b == a);

    std::unique_ptr<GParam> clone(a.Clone());
    EXPECT_EQ(clone->GetType(), 9);
    EXPECT_TRUE(clone->IsEqual(a));
    // Comparison has to work both ways, also when one side is known only as a GParam.
    EXPECT_TRUE(a.IsEqual(*clone));
    std::unique_ptr<GParamSet> newCopy(a.NewCopy());
    EXPECT_EQ(newCopy->name, "");
    EXPECT_TRUE(*newCopy == a);

    a.Clear();
    EXPECT_TRUE(a.GetParams().empty());
    // The copy owns its parameters, so clearing the original doesn't reach them.
    EXPECT_TRUE(newCopy->HasInt("Radius"));
}

TEST(GParamSetTest, Equality)
{
    GParamSet a, b;
    a.name = "one";
    b.name = "two";
    a.SetInt("A", 1);
    b.SetInt("A", 1);
    EXPECT_TRUE(a.IsEqual(b)) << "names are not compared";
    GParamInt single;
    const int one = 1;
    single.SetValues(&one, 1);
    EXPECT_FALSE(a.IsEqual(single));
    EXPECT_TRUE(a.IsNotEqual(single));

    GParamSet c;
    // Same key and same number, but UInt against Int: the parameters are compared with their
    // types.
    c.SetUInt("A", 1);
    EXPECT_FALSE(a.IsEqual(c));
    GParamSet d(a);
    d.SetInt("B", 2);
    // Checked in both directions: a comparison that only walks its own keys would find each key of
    // a in d and miss the extra "B".
    EXPECT_FALSE(a.IsEqual(d));
    EXPECT_FALSE(d.IsEqual(a));
    GParamSet e;
    e.SetInt("a", 1);
    EXPECT_FALSE(a.IsEqual(e));
    EXPECT_TRUE(GParamSet().IsEqual(GParamSet()));
}

TEST(GParamSetTest, Merge)
{
    GParamSet a;
    a.SetBool("A", true);
    a.SetString("Only", "mine");
    GParamSet before(a);
    // Merging a null pointer is allowed and changes nothing.
    a.Merge(nullptr);
    EXPECT_TRUE(a == before);

    GParamSet b;
    b.SetInt("A", 1);
    b.SetDoubles("New", std::initializer_list<double>{0.5}.begin(), 1);
    // On a clash the merged set wins, type included: the Bool "A" becomes an Int. Names found only
    // in the target stay.
    a.Merge(&b);
    int v = 0;
    EXPECT_TRUE(a.GetInt("A", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(a.HasBool("A"));
    GString s;
    EXPECT_TRUE(a.GetString("Only", s));
    EXPECT_EQ(s, "mine");
    double d = 0;
    EXPECT_TRUE(a.GetDoubles("New", &d, 1));
    EXPECT_EQ(d, 0.5);
    // The merged parameters are clones.
    b.SetInt("A", 2);
    EXPECT_TRUE(a.GetInt("A", v));
    EXPECT_EQ(v, 1);
    // Merging a set into itself must not lose or double anything: "A", "New" and "Only" remain.
    a.Merge(&a);
    EXPECT_EQ(a.GetParams().size(), 3u);
}

TEST(GParamSetTest, ASetAsAParameter)
{
    GParamSet set;
    set.SetInt("A", 1);
    EXPECT_EQ(set.GetType(), 9);
    EXPECT_EQ(Str(set.GetTypeText()), "ParamSet");
    EXPECT_EQ(Str(set.ToText()), "");
    EXPECT_EQ(Str(set.GetExtraText()), "");
    // A set can't be read from text, whatever the count; its own value text is empty as well.
    EXPECT_FALSE(set.FromText("", 0));
    EXPECT_FALSE(set.FromText("A", 1));
}

class GParamSetIniTest : public ::testing::Test
{
  protected:
    void SetUp() override { path = testenv::MakeScratchDir("paramset") + "params.ini"; }
    std::string path;
};

TEST_F(GParamSetIniTest, WritesOneLinePerParameterThatPythonReadsAlike)
{
    GParamSet set;
    set.SetInt("Radius", 5);
    set.SetBool("Sharp", true);
    const int level[] = {3, 4};
    set.SetInts("Level", level, 2);
    const double gamma = 2.2;
    set.SetDoubles("Gamma", &gamma, 1);
    GIniFile ini(path.c_str());
    EXPECT_TRUE(set.WriteToIni(ini, "Filter"));
    // The lines come out sorted by name, not in the order of the Set calls, so the same set gives
    // the same file.
    EXPECT_EQ(testenv::ReadFile(path), "[Filter]\n"
                                       "Gamma=Double[1]:2.200000\n"
                                       "Level=Int[2]:3;4\n"
                                       "Radius=Int[1]:5\n"
                                       "Sharp=Bool[1]:1\n");

    std::string script = path + ".py";
    // The parser would otherwise lower-case the keys and treat "%" specially; both are switched
    // off so that its output can be compared letter by letter.
    ASSERT_TRUE(testenv::WriteFile(script, "import configparser, sys\n"
                                           "p = configparser.ConfigParser(interpolation=None)\n"
                                           "p.optionxform = str\n"
                                           "p.read(sys.argv[1])\n"
                                           "for k, v in p['Filter'].items():\n"
                                           "    print(k + '|' + v)\n"));
    int status = -1;
    std::string out = testenv::RunCommand("/usr/bin/python3 '" + script + "' '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "Gamma|Double[1]:2.200000\n"
                   "Level|Int[2]:3;4\n"
                   "Radius|Int[1]:5\n"
                   "Sharp|Bool[1]:1\n");

    // Single Int and Bool parameters come back exactly, an Int array as its first value, and
    // other kinds not at all.
    GParamSet read;
    EXPECT_TRUE(read.ReadFromIni(ini, "Filter"));
    GParamSet expected;
    expected.SetInt("Level", 3);
    expected.SetInt("Radius", 5);
    expected.SetBool("Sharp", true);
    EXPECT_TRUE(read == expected);
    EXPECT_FALSE(read.HasParam("Gamma", GParam::TypeDouble));
}

TEST_F(GParamSetIniTest, ReadFromIniTakesOnlyIntAndBoolLines)
{
    // Each line tries one rule. The value needs exactly one colon with something after it, so
    // NoColon, TwoColons, Empty and Bare are dropped. The type is recognised by its beginning:
    // "Integer" passes as Int, while "UInt" doesn't. A Bool goes through a number here, so "yes"
    // is false, unlike in GParamBool's FromText.
    ASSERT_TRUE(testenv::WriteFile(path, "[Opts]\n"
                                         "Level=Int[2]:3;4\n"
                                         "Gamma=Double[1]:2.200000\n"
                                         "Flag=Bool[1]:yes\n"
                                         "Off=Bool[1]:0\n"
                                         "Hex=Int[1]:0x10\n"
                                         "NoColon=Int[1]\n"
                                         "TwoColons=Int[1]:5:6\n"
                                         "Empty=\n"
                                         "Bare=Int:\n"
                                         "Name=String[1]:Standard\n"
                                         "Count=UInt[1]:7\n"
                                         "Over=Bool[1]:1\n"
                                         "Intense=Integer:9\n"
                                         "[Other]\n"
                                         "Foreign=Int[1]:1\n"));
    GParamSet set;
    // Reading adds to the set and doesn't clear it: "Keep" stays, and "Over" changes from a String
    // to a Bool.
    set.SetInt("Keep", 42);
    set.SetString("Over", "was a string");
    GIniFile ini(path.c_str());
    EXPECT_TRUE(set.ReadFromIni(ini, "Opts"));

    GParamSet expected;
    expected.SetInt("Keep", 42);
    expected.SetInt("Level", 3);
    expected.SetBool("Flag", false);
    expected.SetBool("Off", false);
    expected.SetInt("Hex", 16);
    expected.SetBool("Over", true);
    expected.SetInt("Intense", 9);
    EXPECT_TRUE(set == expected);
}

TEST_F(GParamSetIniTest, EmptyParametersAndSurvivingKeys)
{
    ASSERT_TRUE(testenv::WriteFile(path, "[S]\nUser=kept\n"));
    GParamSet set;
    set.SetInts("None", nullptr, 0);
    set.SetString("Text", "a:b");
    GIniFile ini(path.c_str());
    EXPECT_TRUE(set.WriteToIni(ini, "S"));
    // Writing leaves foreign keys such as "User" in place and puts new ones after them. A
    // parameter without values still gets its line, "Int:", which ReadFromIni would skip.
    EXPECT_EQ(testenv::ReadFile(path), "[S]\nUser=kept\nNone=Int:\nText=String[1]:a:b\n");
}

TEST(GParamSetVectorTest, OwnsItsSetsWhenAsked)
{
    // Static because a local struct can't use the function's ordinary local variables. The reset
    // below gives a repeated run a fresh count.
    static int deleted = 0;
    struct Counted : GParamSet
    {
        ~Counted() override { ++deleted; }
    };
    deleted = 0;
    {
        GParamSetVector owning;
        owning.push_back(new Counted);
        // A null entry is allowed in an owning vector and adds nothing to the count: three
        // entries, two deletions.
        owning.push_back(nullptr);
        owning.push_back(new Counted);
    }
    EXPECT_EQ(deleted, 2);
    Counted kept;
    {
        // With false the vector only borrows. "kept" lives on the stack, so deleting it would be
        // an error; its own destructor runs after the last check and doesn't disturb the count.
        GParamSetVector borrowing(false);
        borrowing.push_back(&kept);
    }
    EXPECT_EQ(deleted, 2);
}

} // namespace

// Each write replaces the whole file and waits for the disk: keys that already hold their text are
// not written again, so saving unchanged options leaves the file as it was.
TEST_F(GParamSetIniTest, UnchangedKeysAreNotWrittenAgain)
{
    GParamSet set;
    set.SetInt("Quality", 90);
    set.SetBool("Progressive", false);
    GIniFile ini(path.c_str());
    ASSERT_TRUE(set.WriteToIni(ini, "JPG"));
    const std::string first = testenv::ReadFile(path);
    // Dated long ago: a file written again would bear the time of now.
    const struct timeval old[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimes(path.c_str(), old), 0);

    ASSERT_TRUE(set.WriteToIni(ini, "JPG"));
    struct stat after
    {
    };
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The time is compared as well as the text, since rewriting the same content would leave the
    // text equal and only the time would give it away.
    EXPECT_EQ(after.st_mtime, 1000000) << "the file was written again";
    EXPECT_EQ(testenv::ReadFile(path), first);

    // A changed value and a key of another section are written.
    set.SetInt("Quality", 75);
    ASSERT_TRUE(set.WriteToIni(ini, "JPG"));
    // "PNG" doesn't exist yet, so "Quality" is new there even though "JPG" already holds the same
    // text: the check for unchanged keys works per section.
    ASSERT_TRUE(set.WriteToIni(ini, "PNG"));
    GParamSet read;
    ASSERT_TRUE(read.ReadFromIni(ini, "JPG"));
    int quality = 0;
    EXPECT_TRUE(read.GetInt("Quality", quality));
    EXPECT_EQ(quality, 75);
    // Read as plain text to see the stored form itself, type and colon included.
    EXPECT_EQ(ini.ReadString("PNG", "Quality", ""), GString("Int[1]:75"));
}
