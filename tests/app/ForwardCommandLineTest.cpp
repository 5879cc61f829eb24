// The command line from its text, or from the program's arguments, to the requests that go to the
// running instance: splitting, the option table and the records (each request is read back from
// the bytes it travels as).
#include "ForwardCommandLine.h"
#include "SplitCommandLine.h"
#include "TestEnv.h"
#include "WinMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Puts a request into one line of text, so that expected results can be plain strings: code, file,
// then the fields printed for that code. An empty file leaves two blanks in a row, as in "1
// last=0".
std::string Describe(const HandOverRequest& r)
{
    std::string s = std::to_string(r.code) + " " + r.file.GetData();
    switch (r.code)
    {
    case kHandOverOpen:
    case kHandOverPrintLayout:
        return s + " last=" + (r.last ? "1" : "0");
    case kHandOverAssistant:
        return s + " page=" + std::to_string(r.page);
    case kHandOverDvdLayout:
        return s + " layout=" + r.layout.GetData();
    case kHandOverDvdLayoutBackground:
        return s + " " + r.secondFile.GetData() + " layout=" + r.layout.GetData();
    case kHandOverTemplateEditor:
    {
        // The handle is printed in lower-case hex, so 1A2B from the command line reads back as
        // "hwnd=1a2b". With 32-bit fields the text has at most 67 characters, which fits the 96
        // bytes.
        char buf[96];
        std::snprintf(buf, sizeof buf, " hwnd=%x rect=%d,%d,%d,%d", r.editorWindow, r.left, r.top, r.right,
                      r.bottom);
        return s + buf;
    }
    case kHandOverVantorOpen:
    case kHandOverVantorStart:
        return s + " mode=" + std::to_string(r.mode) + " page=" + std::to_string(r.page);
    default:
        return s;
    }
}

// Splits, builds, and reads every request back from its record.
std::vector<std::string> Requests(const std::string& commandLine)
{
    GStringVector args;
    SplitCommandLine(commandLine.c_str(), args);
    std::vector<std::string> out;
    for (const HandOverRequest& r : BuildHandOverRequests(args))
    {
        // The cases with too long a path expect an empty list, not "no record":
        // BuildHandOverRequests itself has to drop such requests.
        std::optional<std::vector<unsigned char>> record = r.ToRecord();
        if (!record)
        {
            out.push_back("no record");
            continue;
        }
        // The code is handed over beside the bytes because the record does not contain it; it
        // decides which size and which fields are expected.
        std::optional<HandOverRequest> back =
            HandOverRequest::FromRecord(r.code, record->data(), static_cast<unsigned>(record->size()));
        out.push_back(back ? Describe(*back) : "unreadable");
    }
    return out;
}

// Searches from the start again after each replacement, so `to` must not contain `from` and `from`
// must not be empty: either would keep the loop running for ever.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    for (size_t at; (at = s.find(from)) != std::string::npos;)
        s.replace(at, from.size(), to);
    return s;
}

struct Case
{
    std::string commandLine; // $D: a scratch folder that holds "my pics/sea view.jpg"
    // The texts of Describe in the order of sending; $D is replaced here too, and an empty list
    // means that nothing is sent.
    std::vector<std::string> want;
};

TEST(ForwardCommandLine, SplittingAndOptionTable)
{
    const std::string dir = testenv::MakeScratchDir("cmdline");
    // The case with the unquoted path needs this file on the disk, so it is made before the cases
    // run. The single quotes keep the shell from splitting the folder's name at its blank.
    ASSERT_EQ(system(("mkdir -p '" + dir + "my pics'").c_str()), 0);
    ASSERT_TRUE(testenv::WriteFile(dir + "my pics/sea view.jpg", "x"));
    // A path field has 260 bytes with its closing zero, so 259 characters still fit and 260 do
    // not. The layout name has 256 bytes, hence the cases with 255 and 256 letters.
    const std::string n259(259, 'n'), n260(260, 'n');

    // A page keeps only its low byte: 265 becomes 9, while 256 becomes 0 and sends nothing, just
    // like 0 itself or a text without a number. Option and task names match whatever their case.
    // The corners 10,20,5,8 come back sorted as 5,8,10,20. An option that lacks one of its
    // arguments sends nothing and is not taken for a file name.
    const std::vector<Case> cases = {
        {"", {}},
        {"a.jpg", {"1 a.jpg last=1"}},
        // Two blanks give an empty middle argument, which is sent too.
        {"a.jpg  b.jpg", {"1 a.jpg last=0", "1  last=0", "1 b.jpg last=1"}},
        {" a.jpg", {"1  last=0", "1 a.jpg last=1"}},
        {"a.jpg ", {"1 a.jpg last=1"}},
        {"a\tb.jpg", {"1 a\tb.jpg last=1"}},
        // An existing path with blanks, unquoted, is one argument; quoted it loses its quotes.
        {"$Dmy pics/sea view.jpg", {"1 $Dmy pics/sea view.jpg last=1"}},
        {"\"$Dmy pics/sea view.jpg\" -x", {"1 $Dmy pics/sea view.jpg last=0", "1 -x last=1"}},
        {"\"q r\"s t", {"1 q rs last=0", "1 t last=1"}},
        {"-P f.jpg g.jpg", {"2 f.jpg last=0", "2 g.jpg last=1"}},
        {"-p", {}},
        {"-assi 5 f.jpg", {"3 f.jpg page=5"}},
        {"-ASSI 265 f.jpg", {"3 f.jpg page=9"}},
        {"-assi 12abc f.jpg", {"3 f.jpg page=12"}},
        {"-assi 0 f.jpg", {}},
        {"-assi x f.jpg", {}},
        {"-assi 256 f.jpg", {}},
        {"-assi 5", {}},
        {"-dvdlayout p.png Menu", {"4 p.png layout=Menu"}},
        {"-dvdlayout p.png", {}},
        {"-dvdlayoutbackground a.png b.png Back", {"5 a.png b.png layout=Back"}},
        {"-dvdlayoutbackground a.png b.png", {}},
        {"-skineditor s1.skin s2.skin", {"10 s1.skin", "10 s2.skin"}},
        {"-skineditor", {}},
        {"-templateeditor 1A2B 10,20,5,8 f", {"11 f hwnd=1a2b rect=5,8,10,20"}},
        {"-templateeditor 1A2B 10,20,5 f", {}},
        {"-templateeditor 1A2Bq 10,20,5,8 f", {}},
        {"-templateeditor 1A2B 10,20,5,8x f", {}},
        {"-templateeditor 1A2B 10,20,5,8", {}},
        {"-vantorstart -task redeyes", {"13  mode=0 page=9"}},
        {"-vantoropen -task quickopt f.jpg", {"12 f.jpg mode=1 page=0"}},
        {"-vantoropen -TASK DetailedEdit f.jpg", {"12 f.jpg mode=2 page=0"}},
        {"-vantorstart -task alienation f.jpg", {"13 f.jpg mode=3 page=0"}},
        {"-vantorstart -task other f.jpg", {"13 f.jpg mode=0 page=0"}},
        {"-vantoropen f.jpg", {"12 f.jpg mode=0 page=0"}},
        {"-vantoropen -x quickopt f.jpg", {}},
        {"-vantoropen", {}},
        // A path longer than the record is not sent; the others still are, and the last one that
        // goes carries the "last" flag.
        {n259, {"1 " + n259 + " last=1"}},
        {n260, {}},
        {"a.jpg " + n260, {"1 a.jpg last=1"}},
        {"-p a.jpg " + n260, {"2 a.jpg last=1"}},
        {"-skineditor " + n260 + " s.skin", {"10 s.skin"}},
        {"-dvdlayout " + n260 + " Menu", {}},
        {"-dvdlayout p.png " + std::string(256, 'm'), {}},
        {"-dvdlayout p.png " + std::string(255, 'm'), {"4 p.png layout=" + std::string(255, 'm')}},
        {"-vantoropen " + n260, {}},
    };
    for (const Case& c : cases)
    {
        const std::string line = Replace(c.commandLine, "$D", dir);
        // Cuts long lines to 40 characters and their length, so that a failing case with 260
        // letters still gives a readable trace.
        SCOPED_TRACE(line.size() > 80 ? line.substr(0, 40) + "... (" + std::to_string(line.size()) + ")"
                                      : line);
        std::vector<std::string> want;
        for (const std::string& w : c.want)
            want.push_back(Replace(w, "$D", dir));
        EXPECT_EQ(Requests(line), want);
    }
}

// MakeFileArgumentsAbsolute changes the list in place. It has to tell from each option which
// places hold files: those get the folder in front unless they are absolute or empty, while page
// numbers, handles, rectangles, task and layout names stay as they are.
TEST(ForwardCommandLine, FileArgumentsMadeAbsoluteOnly)
{
    struct AbsCase
    {
        std::vector<const char*> args, want;
    };
    const std::vector<AbsCase> cases = {
        {{"a.jpg", "/b.jpg", "", "sub/c.jpg"}, {"/w/a.jpg", "/b.jpg", "", "/w/sub/c.jpg"}},
        {{"-p", "x.jpg"}, {"-p", "/w/x.jpg"}},
        {{"-assi", "5", "f.jpg"}, {"-assi", "5", "/w/f.jpg"}},
        {{"-dvdlayout", "p.png", "Menu"}, {"-dvdlayout", "/w/p.png", "Menu"}},
        {{"-dvdlayoutbackground", "a", "b", "L"}, {"-dvdlayoutbackground", "/w/a", "/w/b", "L"}},
        {{"-skineditor", "s.skin"}, {"-skineditor", "/w/s.skin"}},
        {{"-templateeditor", "1A2B", "1,2,3,4", "f"}, {"-templateeditor", "1A2B", "1,2,3,4", "/w/f"}},
        {{"-vantorstart", "-task", "redeyes"}, {"-vantorstart", "-task", "redeyes"}},
        {{"-vantoropen", "-task", "quickopt", "f"}, {"-vantoropen", "-task", "quickopt", "/w/f"}},
        {{"-vantoropen", "f"}, {"-vantoropen", "/w/f"}},
    };
    for (const AbsCase& c : cases)
    {
        GStringVector args;
        for (const char* a : c.args)
            args.push_back(a);
        // Taken before the call below overwrites the arguments, so the trace shows the input.
        SCOPED_TRACE(args.Join(" ").GetData());
        MakeFileArgumentsAbsolute(args, "/w");
        // Ends the test if the counts differ, since the loop below uses one index for both lists.
        ASSERT_EQ(args.size(), c.want.size());
        for (size_t i = 0; i < args.size(); ++i)
            EXPECT_EQ(std::string(args[i].GetData()), c.want[i]) << i;
    }
}

// The program's own arguments come split by the system: each one travels whole, whatever double
// quotes, blanks or nothing it holds.
TEST(ForwardCommandLine, ProgramArgumentsTravelAsTheyStand)
{
    struct ArgvCase
    {
        // The first entry is the program's name, as main receives it, and is not an argument.
        std::vector<const char*> argv;
        std::vector<std::string> want;
    };
    const std::vector<ArgvCase> cases = {
        {{"Brovista"}, {}},
        {{"Brovista", "my \"best\" photo.jpg"}, {"1 my \"best\" photo.jpg last=1"}},
        {{"Brovista", "\"a b\"", "c \"d", ""}, {"1 \"a b\" last=0", "1 c \"d last=0", "1  last=1"}},
        {{"Brovista", "-p", "x \"y\" z.png"}, {"2 x \"y\" z.png last=1"}},
    };
    for (const ArgvCase& c : cases)
    {
        SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
        const GStringVector args = ProgramArguments(static_cast<int>(c.argv.size()), c.argv.data());
        ASSERT_EQ(args.size(), c.argv.size() - 1);
        for (size_t i = 0; i < args.size(); ++i)
            EXPECT_EQ(std::string(args[i].GetData()), c.argv[i + 1]);
        std::vector<std::string> requests;
        // The requests are described as built, without a record in between. Unlike in a split
        // command line, the quotes around "a b" stay and are part of the file name.
        for (const HandOverRequest& r : BuildHandOverRequests(args))
            requests.push_back(Describe(r));
        EXPECT_EQ(requests, c.want);
    }
}

} // namespace
