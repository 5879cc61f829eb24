/*
 * Checks the string list: sorted order and duplicates, index errors, attached objects, the text,
 * comma and name=value forms, change events, sorting, files and streams. Most tests run a table of
 * cases or a chain of edits, then compare the whole list with the expected strings through Items.
 * Fill adds strings one at a time, so the sorting and duplicate settings in force at that moment
 * decide where each one lands. In the chained tests each expectation depends on the edits before
 * it, so a step cannot be moved or dropped alone.
 */
#include "TStringList.h"
#include "EConvertError.h"
#include "EFCreateError.h"
#include "EFOpenError.h"
#include "EStringListError.h"
#include "TMemoryStream.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Copies the strings out so that a whole list can be compared, and printed on failure, in one
// expectation.
std::vector<std::string> Items(const TStrings& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetStrings(i).c_str());
    return items;
}

// Goes through Add, so on a sorted list every string is placed, dropped or refused by the list's
// own rules.
void Fill(TStrings& list, const std::vector<std::string>& items)
{
    for (const auto& s : items)
        list.Add(s.c_str());
}

using Strings = std::vector<std::string>;

} // namespace

TEST(TStringListTest, SortedListsKeepOrderAndFindByHalves)
{
    struct Case
    {
        const char* what;
        bool caseSensitive;
        TDuplicates duplicates;
        Strings added;
        Strings expected;
    };
    // When repeats are dropped the first spelling stays: "apple" meets "Apple" and is ignored.
    // When they are accepted, equal strings keep the order they were added in, so "B" lands after
    // "b". By bytes, capitals come before small letters.
    const Case cases[] = {
        {"ignore drops repeats",
         false,
         dupIgnore,
         {"pear", "Apple", "fig", "apple", "fig"},
         {"Apple", "fig", "pear"}},
        {"accept keeps repeats in order", false, dupAccept, {"b", "A", "a", "B"}, {"A", "a", "b", "B"}},
        {"case-sensitive sorts by bytes", true, dupIgnore, {"b", "a", "B", "A", "a"}, {"A", "B", "a", "b"}},
        {"empty strings go first", false, dupAccept, {"x", "", "c", ""}, {"", "", "c", "x"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TStringList list;
        // The options are set before Fill, because duplicates are judged as each string is added.
        list.SetCaseSensitive(c.caseSensitive);
        list.SetDuplicates(c.duplicates);
        list.SetSorted(true);
        Fill(list, c.added);
        EXPECT_EQ(Items(list), c.expected);
        for (int i = 0; i < list.GetCount(); ++i)
        {
            int at = -1;
            EXPECT_TRUE(list.Find(list.GetStrings(i), at)) << i;
            // Find gives the first of several equal strings, so the index can be lower than i: in
            // {"A", "a", "b", "B"} searching for item 1 gives 0.
            EXPECT_LE(at, i);
            EXPECT_EQ(list.IndexOf(list.GetStrings(i)), at);
        }
    }
}

TEST(TStringListTest, FindGivesTheFirstEqualOrTheInsertionPoint)
{
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    Fill(list, {"d", "b", "a", "B", "b"});
    ASSERT_EQ(Items(list), (Strings{"a", "b", "B", "b", "d"}));
    struct Case
    {
        const char* text;
        bool found;
        int index;
    };
    // A missing string gives the place where it would go: "c" and "bb" follow the three b's at 4,
    // "" goes to 0, and "z" to 5, the count. IndexOf answers -1 for these.
    const Case cases[] = {{"b", true, 1}, {"B", true, 1},  {"a", true, 0},  {"c", false, 4},
                          {"", false, 0}, {"z", false, 5}, {"bb", false, 4}};
    for (const Case& c : cases)
    {
        int index = -1;
        EXPECT_EQ(list.Find(c.text, index), c.found) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
        EXPECT_EQ(list.IndexOf(c.text), c.found ? c.index : -1) << c.text;
    }
}

TEST(TStringListTest, DuplicateErrorRefusesAndLeavesTheList)
{
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    Fill(list, {"one", "two"});
    EXPECT_THROW(list.Add("ONE"), EStringListError);
    EXPECT_EQ(Items(list), (Strings{"one", "two"}));
    // With case now counting, "ONE" no longer equals "one", and its capitals put it in front, at
    // 0.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.Add("ONE"), 0);
    EXPECT_EQ(Items(list), (Strings{"ONE", "one", "two"}));
}

TEST(TStringListTest, SortedListsRefuseInsertsAndMoves)
{
    TStringList list;
    Fill(list, {"c", "a", "b"});
    list.SetSorted(true);
    EXPECT_EQ(Items(list), (Strings{"a", "b", "c"}));
    EXPECT_THROW(list.Insert(0, "z"), EStringListError);
    EXPECT_THROW(list.SetStrings(0, "z"), EStringListError);
    EXPECT_THROW(list.Move(0, 2), EStringListError);
    EXPECT_EQ(Items(list), (Strings{"a", "b", "c"}));
    // Turning sorting off keeps the order and lifts the refusals. Move(0, 2) makes b, c, a, and
    // the insert then puts z in front.
    list.SetSorted(false);
    list.Move(0, 2);
    list.Insert(0, "z");
    EXPECT_EQ(Items(list), (Strings{"z", "b", "c", "a"}));
}

TEST(TStringListTest, BadIndexesRaiseAndChangeNothing)
{
    TStringList list;
    Fill(list, {"a", "b"});
    TObject marker;
    // The object is set on the last item, so a call that shifted or cleared items before raising
    // would show.
    list.SetObjects(1, &marker);
    // All the calls run on the same list, which is checked after each one. The exchanges and moves
    // pair a good index with a bad one, so both arguments have to be checked before anything
    // changes.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Strings[-1]", [&] { list.GetStrings(-1); }},
        {"Strings[2]", [&] { list.GetStrings(2); }},
        {"set Strings[2]", [&] { list.SetStrings(2, "x"); }},
        {"Objects[2]", [&] { list.GetObjects(2); }},
        {"set Objects[-1]", [&] { list.SetObjects(-1, nullptr); }},
        {"Delete(2)", [&] { list.Delete(2); }},
        {"Delete(-1)", [&] { list.Delete(-1); }},
        {"Insert(3)", [&] { list.Insert(3, "x"); }},
        {"Insert(-1)", [&] { list.Insert(-1, "x"); }},
        {"Exchange(0, 2)", [&] { list.Exchange(0, 2); }},
        {"Exchange(-1, 0)", [&] { list.Exchange(-1, 0); }},
        {"Move(0, 2)", [&] { list.Move(0, 2); }},
        {"Move(2, 0)", [&] { list.Move(2, 0); }},
        {"Names[5]", [&] { list.GetNames(5); }},
        {"ValueFromIndex[5]", [&] { list.GetValueFromIndex(5); }},
    };
    for (const auto& [what, call] : calls)
    {
        try
        {
            call();
            ADD_FAILURE() << what << " did not raise";
        }
        catch (const EStringListError& e)
        {
            EXPECT_NE(std::string(e.what()).find("out of bounds"), std::string::npos) << what;
        }
        EXPECT_EQ(Items(list), (Strings{"a", "b"})) << what;
        EXPECT_EQ(list.GetObjects(1), &marker) << what;
    }
    // Insert at the count appends.
    list.Insert(2, "c");
    EXPECT_EQ(Items(list), (Strings{"a", "b", "c"}));
}

TEST(TStringListTest, ObjectsTravelWithTheirStrings)
{
    TObject one, two, three;
    TStringList list;
    list.AddObject("c", &three);
    list.AddObject("a", &one);
    list.AddObject("b", &two);
    // From c, a, b the exchange gives a, c, b, and Move(0, 2) then takes "a" to the end: c, b, a.
    list.Exchange(0, 1);
    EXPECT_EQ(list.GetObjects(0), &one);
    list.Move(0, 2);
    EXPECT_EQ(Items(list), (Strings{"c", "b", "a"}));
    EXPECT_EQ(list.GetObjects(2), &one);
    // Sorting has to carry each object along with its string.
    list.SetSorted(true);
    EXPECT_EQ(Items(list), (Strings{"a", "b", "c"}));
    EXPECT_EQ(list.GetObjects(0), &one);
    EXPECT_EQ(list.GetObjects(1), &two);
    EXPECT_EQ(list.GetObjects(2), &three);
    EXPECT_EQ(list.IndexOfObject(&two), 1);
    // "aa" sorts between "a" and "b", hence 1. The same object may be attached to more than one
    // string.
    EXPECT_EQ(list.AddObject("aa", &two), 1);
    EXPECT_EQ(list.GetObjects(1), &two);
}

TEST(TStringListTest, TextRoundTrips)
{
    struct Case
    {
        const char* text;
        Strings lines;
        // Differs from `text` where the input used other line breaks or lacked the last one:
        // GetText ends every line with \r\n.
        const char* written;
    };
    // \r\n, \n and \r each end a line, but \n\r counts as two breaks with an empty line between. A
    // final break adds no empty line, so "one" and "one\r\n" both mean one line, while "\r\n"
    // alone is one empty line and "" is none.
    const Case cases[] = {
        {"", {}, ""},
        {"one", {"one"}, "one\r\n"},
        {"one\r\ntwo\r\n", {"one", "two"}, "one\r\ntwo\r\n"},
        {"one\ntwo", {"one", "two"}, "one\r\ntwo\r\n"},
        {"one\rtwo\r", {"one", "two"}, "one\r\ntwo\r\n"},
        {"\r\n", {""}, "\r\n"},
        {"a\n\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        TStringList list;
        // Must be gone after SetText, even when the new text is empty.
        list.Add("left over");
        list.SetText(c.text);
        EXPECT_EQ(Items(list), c.lines) << c.text;
        EXPECT_EQ(std::string(list.GetText().c_str()), c.written) << c.text;
    }
}

TEST(TStringListTest, CommaTextRoundTrips)
{
    struct Case
    {
        const char* text;
        Strings items;
        const char* written;
    };
    // Spaces separate items as commas do, and those around a comma add no items, but a comma with
    // nothing after it leaves an empty item. Items holding spaces, commas or quotes are written in
    // quotes, with inner quotes doubled. An unclosed quote runs to the end. A single empty item is
    // written as "", since an empty text would read back as no items.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}, "a,b,c"},
        {"a b,c", {"a", "b", "c"}, "a,b,c"},
        {"  a ,  b  ", {"a", "b"}, "a,b"},
        {"\"a b\",\"x,y\"", {"a b", "x,y"}, "\"a b\",\"x,y\""},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {"a,,b", {"a", "", "b"}, "a,\"\",b"},
        {"a,", {"a", ""}, "a,\"\""},
        {"\"\"", {""}, "\"\""},
        {"", {}, ""},
        {"\"open", {"open"}, "open"},
    };
    for (const Case& c : cases)
    {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(Items(list), c.items) << c.text;
        EXPECT_EQ(std::string(list.GetCommaText().c_str()), c.written) << c.text;
        // The written form may differ from the input, as "a b,c" becomes "a,b,c", but it has to
        // give the same items when read again.
        TStringList back;
        back.SetCommaText(list.GetCommaText());
        EXPECT_EQ(Items(back), c.items) << c.text;
    }
}

TEST(TStringListTest, DelimitedTextUsesItsOwnCharacters)
{
    TStringList list;
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    // A doubled quote character inside quotes stands for one, so 'it''s' is read as it's.
    list.SetDelimitedText("a;'b;c';'it''s'");
    EXPECT_EQ(Items(list), (Strings{"a", "b;c", "it's"}));
    EXPECT_EQ(std::string(list.GetDelimitedText().c_str()), "a;'b;c';'it''s'");
    // The comma form ignores the delimiter and quote character set above; neither a semicolon nor
    // an apostrophe needs quoting there.
    EXPECT_EQ(std::string(list.GetCommaText().c_str()), "a,b;c,it's");
}

TEST(TStringListTest, NamesAndValues)
{
    TStringList list;
    Fill(list, {"Width=10", "plain", "Path=C:\\a=b", "width=99", "=anonymous"});
    struct Case
    {
        int index;
        const char* name;
        const char* value;
    };
    // The first separator splits the line, so "Path=C:\a=b" keeps its second = in the value. A
    // line with no separator has neither name nor value, and "=anonymous" has a value under an
    // empty name.
    const Case cases[] = {
        {0, "Width", "10"}, {1, "", ""}, {2, "Path", "C:\\a=b"}, {3, "width", "99"}, {4, "", "anonymous"}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(list.GetNames(c.index).c_str(), c.name) << c.index;
        EXPECT_STREQ(list.GetValueFromIndex(c.index).c_str(), c.value) << c.index;
    }
    // Names are found without regard to case, the first line winning.
    EXPECT_STREQ(list.GetValues("WIDTH").c_str(), "10");
    // A line without a separator is not found by name, even if its whole text matches.
    EXPECT_STREQ(list.GetValues("plain").c_str(), "");
    EXPECT_EQ(list.IndexOfName("path"), 2);
    EXPECT_EQ(list.IndexOfName("plain"), -1);

    // SetValues rewrites the first matching line with the name as given, so "Width=10" becomes
    // "width=12" and the later "width=99" stays. An unknown name is appended, and an empty value
    // deletes the line, as for Path. SetValueFromIndex then changes item 0 to "width=7".
    list.SetValues("width", "12");
    list.SetValues("Height", "5");
    list.SetValues("Path", "");
    list.SetValueFromIndex(0, "7");
    EXPECT_EQ(Items(list), (Strings{"width=7", "plain", "width=99", "=anonymous", "Height=5"}));
    // An empty value for a name that is not there adds no line.
    list.SetValues("nothing", "");
    EXPECT_EQ(list.GetCount(), 5);

    // Lines are split when asked, not when added: "width=7" has no colon, so its name is now
    // empty.
    list.SetNameValueSeparator(':');
    list.Add("Key:Val=ue");
    EXPECT_STREQ(list.GetValues("key").c_str(), "Val=ue");
    EXPECT_STREQ(list.GetNames(0).c_str(), "");
}

TEST(TStringListTest, UpdatesFoldTheirEvents)
{
    TStringList list;
    std::vector<std::string> log;
    // OnChanging sees the list before the change and OnChange after it, which the logged counts
    // show: 0, then 1.
    list.OnChanging = [&](TObject* sender)
    {
        EXPECT_EQ(sender, &list);
        log.push_back("changing " + std::to_string(list.GetCount()));
    };
    list.OnChange = [&](TObject*) { log.push_back("change " + std::to_string(list.GetCount())); };
    list.Add("a");
    EXPECT_EQ(log, (Strings{"changing 0", "change 1"}));
    log.clear();
    // Updates nest. The count goes from 1 to 2, 3 and 2 inside them, yet one "changing 1" comes
    // before it all, and "change 2" waits for the outermost EndUpdate.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.SetText("x\ny\nz");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(log, (Strings{"changing 1"}));
    list.EndUpdate();
    EXPECT_EQ(log, (Strings{"changing 1", "change 2"}));
    log.clear();
    list.EndUpdate(); // unbalanced: ignored
    // The pair appears at once, so the extra EndUpdate has not upset the nesting count. Replacing
    // all the items counts as one change, not one for each string.
    list.SetCommaText("p,q,r");
    EXPECT_EQ(log, (Strings{"changing 2", "change 3"}));
}

TEST(TStringListTest, AssignAddStringsAndCustomSort)
{
    TObject tag;
    TStringList source;
    // Assign has to bring the separator along too: without it, the copy could not find "1" under
    // "a" below.
    source.SetNameValueSeparator(':');
    Fill(source, {"b:2", "a:1"});
    source.SetObjects(0, &tag);
    TStringList copy;
    copy.Add("old");
    copy.Assign(&source);
    EXPECT_EQ(Items(copy), (Strings{"b:2", "a:1"}));
    EXPECT_EQ(copy.GetObjects(0), &tag);
    EXPECT_STREQ(copy.GetValues("a").c_str(), "1");
    EXPECT_TRUE(copy.Equals(&source));
    // Adding a list to itself must stop at the original two items instead of chasing its own
    // growing end.
    copy.AddStrings(&copy);
    EXPECT_EQ(Items(copy), (Strings{"b:2", "a:1", "b:2", "a:1"}));
    EXPECT_FALSE(copy.Equals(&source));

    // Not a string list: refused as Assign refuses.
    TPersistent other;
    EXPECT_THROW(copy.Assign(&other), EConvertError);

    TStringList numbers;
    Fill(numbers, {"10", "9", "100", "9", "1"});
    // The callback gets two indexes, not strings, and answers negative, zero or positive. Here it
    // compares by number; Sort below goes by text, which puts "100" before "9".
    numbers.CustomSort([](TStringList* l, int i, int j)
                       { return std::stoi(l->GetStrings(i).c_str()) - std::stoi(l->GetStrings(j).c_str()); });
    EXPECT_EQ(Items(numbers), (Strings{"1", "9", "9", "10", "100"}));
    numbers.Sort();
    EXPECT_EQ(Items(numbers), (Strings{"1", "10", "100", "9", "9"}));
}

TEST(TStringListTest, FilesAndStreams)
{
    std::string dir = testenv::MakeScratchDir("strings");
    TStringList list;
    Fill(list, {"first", "", "last"});
    list.SaveToFile((dir + "list.txt").c_str());
    EXPECT_EQ(testenv::ReadFile(dir + "list.txt"), "first\r\n\r\nlast\r\n");

    ASSERT_TRUE(testenv::WriteFile(dir + "unix.txt", "x\ny\n"));
    TStringList read;
    // Must not survive the load, which replaces the contents.
    read.Add("gone");
    read.LoadFromFile((dir + "unix.txt").c_str());
    EXPECT_EQ(Items(read), (Strings{"x", "y"}));

    // A stream is read from its position on.
    TMemoryStream stream;
    stream.WriteBuffer("skip|a\r\nb", 10);
    // Position 5 is the "a" just after "skip|", so the bytes before it must not turn up in the
    // list.
    stream.SetPosition(5);
    read.LoadFromStream(&stream);
    EXPECT_EQ(Items(read), (Strings{"a", "b"}));

    // Caught by hand, not with EXPECT_THROW, so that the message can be checked for the file name.
    try
    {
        read.LoadFromFile((dir + "missing.txt").c_str());
        ADD_FAILURE() << "no error";
    }
    catch (const EFOpenError& e)
    {
        EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos) << e.what();
    }
    // A load that fails to open its file leaves the earlier strings in place.
    EXPECT_EQ(Items(read), (Strings{"a", "b"}));
    EXPECT_THROW(list.SaveToFile((dir + "no/such/dir.txt").c_str()), EFCreateError);
}
