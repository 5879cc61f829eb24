// The resource compiler refuses faulty folders and never turns files into C++ literals.
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

// The data macro has to expand to a string literal, because it is joined to the path behind it at
// compile time.
const std::string kRescomp = BROVISTA_TEST_DATA "/../../scripts/rescomp.py";

// Runs the script and returns its status. The error stream is folded into the output, so a
// complaint reaches the caller from either one. The paths stand in single quotes in the command,
// so they must not contain that character.
int RunRescomp(const std::string& folder, const std::string& out, std::string* output = nullptr)
{
    int status = -1;
    std::string text =
        testenv::RunCommand("python3 '" + kRescomp + "' --out '" + out + "' '" + folder + "' 2>&1", &status);
    if (output)
        *output = text;
    return status;
}

} // namespace

TEST(ResComp, RefusesFaultyFolders)
{
    struct Case
    {
        const char* file;
        const char* content;
        const char* complaint;
    } cases[] = {
        {"strings.txt", "1\tone\n1\tagain\n", "duplicate string id 1"},
        {"strings.txt", "1 no tab\n", "expected <id><TAB><text>"},
        {"strings.txt", "5\t\n", "empty text"},
        {"strings.txt", "70000\tbig\n", "above 65535"},
        {"strings.txt", "x1\ttext\n", "bad string id"},
        {"strings.txt", "1\t\xE9t\xE9\n", "not UTF-8"},
        {"version.txt", "FileVersion=1.2.3\n", "not a.b.c.d"},
        {"version.txt", "CompanyName=a\nCompanyName=b\n", "duplicate key"},
        {"RCDATA/Same.txt", "", "same resource name"},
        {"RCDATA/0.bin", "", "out of range"},
        {"stray.bin", "", "unknown file"},
    };
    for (const Case& c : cases)
    {
        const std::string dir = testenv::MakeScratchDir("rescomp");
        std::filesystem::create_directories(dir + "RCDATA");
        // Gives RCDATA/Same.txt something to clash with: the two differ just in case and
        // extension, and both yield the same resource name. In the other cases it is an ordinary,
        // valid entry.
        testenv::WriteFile(dir + "RCDATA/SAME.xml", "x");
        testenv::WriteFile(dir + c.file, c.content);
        std::string output;
        EXPECT_NE(RunRescomp(dir, dir + "out.cpp", &output), 0) << c.file << ": " << c.content;
        EXPECT_NE(output.find(c.complaint), std::string::npos) << output;
        EXPECT_FALSE(std::filesystem::exists(dir + "out.cpp"));
    }
}

TEST(ResComp, CommentsAndBlankLinesAreIgnored)
{
    const std::string dir = testenv::MakeScratchDir("rescomp");
    testenv::WriteFile(dir + "strings.txt", "# a comment\n\n   \n7\tseven\r\n");
    ASSERT_EQ(RunRescomp(dir, dir + "out.cpp"), 0);
    const std::string source = testenv::ReadFile(dir + "out.cpp");
    // Block 1 holds id 7: seven empty entries, then the length 5 and "seven", CR dropped.
    EXPECT_NE(source.find("0,0,0,0,0,0,0,0,0,0,0,0,0,0,5,0,115,101,118,101,110,0,0"), std::string::npos);
}

TEST(ResComp, EmbedsFilesWithIncbin)
{
    const std::string dir = testenv::MakeScratchDir("rescomp");
    std::filesystem::create_directories(dir + "in/RCDATA");
    std::string big(200000, '\0');
    // The second term shifts the pattern by one after each 256 bytes: index 0 gives 0, index 256
    // gives 1793, whose low byte is 1. Swapped or repeated blocks would therefore differ.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 256);
    testenv::WriteFile(dir + "in/RCDATA/BIG.bin", big);
    ASSERT_EQ(RunRescomp(dir + "in", dir + "out.cpp"), 0);
    const std::string source = testenv::ReadFile(dir + "out.cpp");
    EXPECT_NE(source.find(".incbin \\\"" + dir + "in/RCDATA/BIG.bin\\\""), std::string::npos);
    // Writing out 200000 bytes as literals would take far more than 4000 characters, so this bound
    // shows that the source merely refers to the file.
    EXPECT_LT(source.size(), 4000u);
}
