// The gradient library: ".pgr" files written by an independent Python writer load (broken ones are
// passed over), the program's files parse in Python and round-trip byte for byte, colours equal
// Python's formulas at every value, names sort as lower case, stop editing, and names that are not
// one plain file name never reach the file system.
#include "Gradients.h"

#include "TestEnv.h"
#include "msgbox.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Single quotes keep a path with spaces, such as "Out of order.pgr", one shell argument. The text
// itself must hold no single quote, which would end the quoting.
std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

// Runs the Python tool with arguments the caller has already quoted. Its error output is merged
// into the result, so a failing exit status shows the reason, and the check does not stop the
// caller.
std::string Python(const std::string& arguments)
{
    int status = -1;
    const std::string out =
        testenv::RunCommand("python3 " + Quote(PGR_TOOL) + " " + arguments + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

std::string Bytes(const std::string& path)
{
    // Binary mode keeps each byte as stored, which the byte-for-byte comparison relies on. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stops as lower-case hex without leading zeros: field parts the four numbers of a stop, stop
// parts the stops, with nothing after the last. Two stops can read "10,8000,123456,0
// 1000,7fff,123456,0". The separators vary because the tool's "write" and "read" outputs are laid
// out differently.
std::string StopsText(const Gradient* gradient, char field, char stop)
{
    std::ostringstream out;
    for (const GradientStop* s = gradient->firstStop; s; s = s->next)
    {
        if (s != gradient->firstStop)
            out << stop;
        out << std::hex << s->position << field << s->midpoint << field << s->color << field << s->reserved;
    }
    return out.str();
}

// Stops from (position, midpoint, colour) triples.
Gradient* MakeGradient(const char* name, std::initializer_list<GradientStop> stops)
{
    Gradient* gradient = Gradients::CreateDefault();
    std::strcpy(gradient->name, name);
    GradientStop* first = nullptr;
    // tail is the link to fill next: first itself, then the next field of the stop just added. The
    // given order is kept, and an empty list would leave first null.
    GradientStop** tail = &first;
    for (const GradientStop& stop : stops)
    {
        *tail = new GradientStop(stop);
        tail = &(*tail)->next;
    }
    // DeleteStop refuses a gradient's only stop, so the default's stops go through it until one is
    // left. That one is deleted directly before the new list takes its place.
    while (gradient->firstStop->next)
        Gradients::DeleteStop(gradient, gradient->firstStop->next);
    delete gradient->firstStop;
    gradient->firstStop = first;
    // CreateDefault returns a gradient marked as modified; clearing the mark lets a test set it on
    // purpose and see what resets it.
    gradient->modified = false;
    return gradient;
}

// Notes the message boxes instead of showing them.
class GradientLibraryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed.
        m_previous = win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                m_messages.push_back(text);
                // Answers as if the user had pressed OK, so the library's code runs on without
                // waiting.
                return IDOK;
            });
    }
    void TearDown() override { win32::SetMessageBoxHandler(m_previous); }

    std::vector<std::string> m_messages;
    win32::MessageBoxHandler m_previous;
};

TEST_F(GradientLibraryTest, FilesOfAnIndependentWriterLoadSortedAndBrokenOnesArePassedOver)
{
    const std::string folder = testenv::MakeScratchDir("pgr");
    // The tool writes the files and prints a line "name|stops" for each gradient expected to load.
    // It has to run before the library is built, since the constructor reads the folder.
    std::istringstream expected(Python("write " + Quote(folder)));
    const std::filesystem::path before = std::filesystem::current_path();
    Gradients library{GFileName(folder.c_str())};
    // Reading a folder must leave the process's working directory as it was.
    EXPECT_EQ(std::filesystem::current_path(), before);

    // Listed as lower case sorts: "A", "b", "c" (".PGR" too), "Midpoints", "Out of order", "Twice".
    std::vector<std::string> lines;
    for (std::string line; std::getline(expected, line);)
        lines.push_back(line);
    ASSERT_EQ(library.GetCount(), static_cast<int>(lines.size()));
    // Plain byte order would put the capitals first, with "Midpoints" before "b"; compared as
    // lower case, "b" and "c" come before "midpoints".
    const char* order[] = {"A", "b", "c", "Midpoints", "Out of order", "Twice"};
    ASSERT_EQ(lines.size(), std::size(order));
    for (int i = 0; i < library.GetCount(); ++i)
    {
        const Gradient* gradient = library.GetGradient(i);
        EXPECT_STREQ(gradient->name, order[i]);
        EXPECT_FALSE(gradient->modified);
        // The tool's lines need not be in the library's order, so the line is found by the name
        // before its '|'.
        const std::string want = *std::find_if(lines.begin(), lines.end(),
                                               [&](const std::string& line)
                                               { return line.substr(0, line.find('|')) == gradient->name; });
        EXPECT_EQ(std::string(gradient->name) + "|" + StopsText(gradient, ',', ' '), want);
    }
}

TEST_F(GradientLibraryTest, ColoursEqualTheFormulasAtEveryValue)
{
    const std::string folder = testenv::MakeScratchDir("pgr");
    Python("write " + Quote(folder));
    Gradients library{GFileName(folder.c_str())};
    Gradient* defaults = Gradients::CreateDefault();
    library.Append(defaults);
    // Python reads files, so the default gradient has to be on disk before its table can be
    // compared.
    ASSERT_TRUE(library.WriteFile(defaults));
    std::string files, mine;
    for (const char* name : {"A", "Midpoints", "Twice", "Out of order", "Default"})
    {
        const Gradient* gradient = nullptr;
        for (int i = 0; i < library.GetCount(); ++i)
            if (std::strcmp(library.GetGradient(i)->name, name) == 0)
                gradient = library.GetGradient(i);
        ASSERT_NE(gradient, nullptr) << name;
        std::ostringstream table;
        // The counter is wider than 16 bits because the last value is 0xffff; a 16-bit one would
        // wrap to 0 and the loop would not end.
        for (uint32_t value = 0; value <= 0xffff; ++value)
            table << std::hex << Gradients::GetColorAt(gradient, 0, 0xffff, value) << '\n';
        // The blank line closes one gradient's table. The file arguments are gathered in the same
        // order, so both texts list the gradients alike.
        mine += table.str() + "\n";
        files += " " + Quote(library.GetFilePath(gradient).GetData());
    }
    // Compared as a plain truth value, because printing both texts on a failure would mean 5 *
    // 65536 = 327680 colours each.
    EXPECT_TRUE(mine == Python("table" + files)) << "the colours differ from Python's";
}

TEST_F(GradientLibraryTest, DefaultGradientAndScaleEnds)
{
    std::unique_ptr<Gradient> gradient(Gradients::CreateDefault());
    EXPECT_STREQ(gradient->name, "Default");
    EXPECT_TRUE(gradient->modified);
    EXPECT_EQ(Gradients::GetColorAt(gradient.get(), 0, 0xffff, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Gradients::GetColorAt(gradient.get(), 0, 0xffff, 0x8000), 0x7F7F7F7Fu);
    // A scale whose end (9) lies below its start (10) gives 0, even for a value equal to the
    // start.
    EXPECT_EQ(Gradients::GetColorAt(gradient.get(), 10, 9, 10), 0u);
    // A value past the end of the scale, here 1000 on 0 to 255, takes the end's colour.
    EXPECT_EQ(Gradients::GetColorAt(gradient.get(), 0, 255, 1000),
              Gradients::GetColorAt(gradient.get(), 0, 255, 255));

    // A folder without readable files holds the Default gradient only.
    Gradients empty{GFileName(testenv::MakeScratchDir("none").c_str())};
    ASSERT_EQ(empty.GetCount(), 1);
    EXPECT_STREQ(empty.GetGradient(0)->name, "Default");
}

TEST_F(GradientLibraryTest, ProgramFilesParseInPythonAndRoundTripByteForByte)
{
    // The shipped set and the Python writer's well-formed, ordered files.
    const std::string python = testenv::MakeScratchDir("pgr");
    Python("write " + Quote(python));
    // Loading sorts the stops, so this file would be written back in another order than its source
    // and could not match byte for byte.
    std::filesystem::remove(python + "Out of order.pgr");
    for (const std::string& source : {std::string(SHIPPED_GRADIENTS) + "/", python})
    {
        SCOPED_TRACE(source);
        const std::string copy = testenv::MakeScratchDir("copy");
        Gradients library{GFileName(source.c_str())};
        ASSERT_GE(library.GetCount(), 5);
        // The copy keeps the order, so index i names the same gradient in both libraries; the
        // source paths still come from the original.
        Gradients written(&library);
        std::string files, stops;
        int count = 0;
        for (int i = 0; i < written.GetCount(); ++i)
        {
            Gradient* gradient = written.GetGradient(i);
            // Written into the copy folder under the same name.
            Gradients target{GFileName(copy.c_str())};
            // The gradient is not in the target's own list; the target only supplies the folder to
            // write to.
            ASSERT_TRUE(target.WriteFile(gradient));
            const std::string out = target.GetFilePath(gradient).GetData();
            const std::string in = library.GetFilePath(library.GetGradient(i)).GetData();
            std::string inFile = in;
            // The library builds its paths with ".pgr". Where file names are case-sensitive, a
            // source ending in ".PGR" is not found that way, so the last four characters are
            // swapped.
            if (!std::filesystem::exists(inFile))
                inFile = in.substr(0, in.size() - 4) + ".PGR";
            EXPECT_EQ(Bytes(out), Bytes(inFile)) << gradient->name;
            files += " " + Quote(out);
            stops += StopsText(gradient, ' ', '\n') + "\n\n";
            ++count;
        }
        EXPECT_EQ(count, library.GetCount());
        EXPECT_EQ(Python("read" + files), stops);
    }
    Gradients shipped{GFileName(SHIPPED_GRADIENTS)};
    EXPECT_GE(shipped.GetCount(), 32);
}

TEST_F(GradientLibraryTest, NamesAreListedAsLowerCaseSorts)
{
    // Built without a folder, the library starts empty, with no Default gradient to count.
    Gradients library;
    for (const char* name : {"b", "A", "c"})
        library.Append(MakeGradient(name, {{0, 0x8000, 0, 0}}));
    ASSERT_EQ(library.GetCount(), 3);
    EXPECT_STREQ(library.GetGradient(0)->name, "A");
    EXPECT_STREQ(library.GetGradient(1)->name, "b");
    EXPECT_STREQ(library.GetGradient(2)->name, "c");
    // RemoveAt hands the gradient over to the caller, who deletes it. Two remain, so index 2 is
    // then past the end and gives null.
    delete library.RemoveAt(1);
    EXPECT_EQ(library.RemoveAt(2), nullptr);
    EXPECT_STREQ(library.GetGradient(1)->name, "c");
}

TEST_F(GradientLibraryTest, LongFileNamesGiveTheFirst63Characters)
{
    const std::string folder = testenv::MakeScratchDir("long");
    const std::string name(80, 'n');
    // The length is given because the literal contains zero bytes, at the first of which a plain
    // string conversion would stop.
    const std::string bytes("PGRD\x01\x00\x00\x00\x00\x00\x00\x80\x00\x00\x00\x00\x00\x00\x00\x00", 20);
    ASSERT_TRUE(testenv::WriteFile(folder + name + ".pgr", bytes));
    Gradients library{GFileName(folder.c_str())};
    ASSERT_EQ(library.GetCount(), 1);
    EXPECT_EQ(std::string(library.GetGradient(0)->name), name.substr(0, 63));
}

TEST_F(GradientLibraryTest, NamesThatAreNotOnePlainFileNameReachNoFile)
{
    const std::string root = testenv::MakeScratchDir("names");
    // The library's folder lies one level below root, so a file written for "../x" would land in
    // root, where the recursive listing further down finds it.
    const std::string folder = root + "gradients/";
    std::filesystem::create_directories(folder);
    Gradients library{GFileName(folder.c_str())};
    struct Case
    {
        const char* name;
        bool plain;
    } cases[] = {{"Sunset", true},     {"a b-c (2)", true}, {"", false},       {"../x", false},
                 {"..", false},        {".hidden", false},  {"a/b", false},    {"a\\b", false},
                 {"tab\there", false}, {"bell\x07", false}, {"del\x7f", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Gradients::IsPlainName(c.name), c.plain);
        std::unique_ptr<Gradient> gradient(MakeGradient(c.name, {{0, 0x8000, 0, 0}}));
        // MakeGradient clears the mark; it is set here so that a successful write is seen to clear
        // it and a refused one to leave it.
        gradient->modified = true;
        m_messages.clear();
        EXPECT_EQ(library.GetFilePath(gradient.get()).GetLength() > 0, c.plain);
        EXPECT_EQ(library.WriteFile(gradient.get()), c.plain);
        EXPECT_EQ(gradient->modified, !c.plain);
        // A refused name warns exactly once and a successful write stays silent; the list is
        // emptied for each case so the counts do not add up.
        EXPECT_EQ(m_messages.size(), c.plain ? 0u : 1u);
    }
    // Only the plain names' files exist, all inside the folder.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    // The sort is by bytes here, so the capital "S" comes before "a".
    EXPECT_EQ(files, (std::vector<std::string>{folder + "Sunset.pgr", folder + "a b-c (2).pgr"}));
}

TEST_F(GradientLibraryTest, AFailedWriteWarnsAndKeepsTheGradientModified)
{
    // The "missing" folder is never created: the library finds no files, holds only the Default
    // gradient, and has nowhere to write it.
    Gradients library{GFileName((testenv::MakeScratchDir("gone") + "missing/").c_str())};
    Gradient* gradient = library.GetGradient(0);
    ASSERT_TRUE(gradient->modified);
    EXPECT_FALSE(library.SaveModified());
    // The mark must survive the failure, or the unsaved gradient would pass for a saved one.
    EXPECT_TRUE(gradient->modified);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("Cannot open the file "), std::string::npos);
    EXPECT_NE(m_messages[0].find("missing/Default.pgr!"), std::string::npos);
}

TEST_F(GradientLibraryTest, StopEditing)
{
    Gradients library;
    library.Append(
        MakeGradient("g", {{0, 0x8000, 0x000000, 0}, {0x8000, 0x8000, 0xffffff, 0}, {0xffff, 0x8000, 0, 0}}));
    Gradient* g = library.GetGradient(0);

    // Within 799 units a stop is selected; 800 away there is none.
    library.SelectStopNear(0, 0x8000 + 799);
    EXPECT_EQ(g->selectedStop, Gradients::GetStop(g, 1));
    library.SelectStopNear(0, 0x8000 - 800);
    // A miss also clears the selection made just before.
    EXPECT_EQ(g->selectedStop, nullptr);

    // A stop inserted in a segment takes the colour there; the segment's midpoint is reset.
    const uint32_t at = Gradients::GetColorAt(g, 0, 0xffff, 0x4000);
    ASSERT_TRUE(Gradients::InsertStop(g, g->firstStop, 0x4000));
    EXPECT_EQ(Gradients::GetStopCount(g), 4);
    EXPECT_EQ(g->selectedStop, Gradients::GetStop(g, 1));
    EXPECT_EQ(g->selectedStop->color, Gradients::Evaluate(g->firstStop, 0x4000));
    EXPECT_EQ(g->selectedStop->color & 0xff, at & 0xff);
    EXPECT_EQ(g->firstStop->midpoint, 0x7fffu);
    EXPECT_TRUE(g->modified);
    // The first stop already lies at 0, and an insert at its position is refused.
    EXPECT_FALSE(Gradients::InsertStop(g, g->firstStop, 0));

    // Moving the selected stop past others keeps the stops in order.
    library.MoveSelectedStop(0, 0xc000);
    EXPECT_EQ(StopsText(g, ',', ' ').substr(0, 2), "0,");
    for (int i = 0; i + 1 < Gradients::GetStopCount(g); ++i)
        EXPECT_LE(Gradients::GetStop(g, i)->position, Gradients::GetStop(g, i + 1)->position);
    // The stop moves from 0x4000 past the one at 0x8000, from index 1 to index 2, and stays the
    // selected one.
    EXPECT_EQ(Gradients::GetStop(g, 2), g->selectedStop);

    // A midpoint dragged past its next stop is 0xffff, before its own stop 0.
    g->selectedSegment = g->firstStop;
    library.MoveSelectedMidpoint(0, 0xffff);
    EXPECT_EQ(g->firstStop->midpoint, 0xffffu);
    // This segment runs from 0x8000 to 0xc000, so a drag to 0 lies before its start.
    g->selectedSegment = Gradients::GetStop(g, 1);
    library.MoveSelectedMidpoint(0, 0);
    EXPECT_EQ(Gradients::GetStop(g, 1)->midpoint, 0u);

    // Deleting: the only stop stays; another stop's predecessor gets an even midpoint.
    ASSERT_TRUE(Gradients::DeleteStop(g, g->selectedStop));
    // The selection must not keep pointing at the deleted stop.
    EXPECT_EQ(g->selectedStop, nullptr);
    // The predecessor's midpoint was dragged to 0 above, so 0x7fff shows that deleting the stop
    // reset it.
    EXPECT_EQ(Gradients::GetStop(g, 1)->midpoint, 0x7fffu);
    while (Gradients::GetStopCount(g) > 1)
        ASSERT_TRUE(Gradients::DeleteStop(g, g->firstStop));
    EXPECT_FALSE(Gradients::DeleteStop(g, g->firstStop));

    // A stop inserted before the first one starts the gradient with the first colour.
    g->firstStop->position = 0x1000;
    g->firstStop->color = 0x123456;
    ASSERT_TRUE(Gradients::InsertStop(g, g->firstStop, 0x10));
    // The new stop at 0x10 comes first with midpoint 0x8000 and the old first stop's colour, while
    // the old one, now second, has its midpoint set to 0x7fff.
    EXPECT_EQ(StopsText(g, ',', ' '), "10,8000,123456,0 1000,7fff,123456,0");
}

} // namespace
