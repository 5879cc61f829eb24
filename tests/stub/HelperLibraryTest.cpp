// The installer's helper library: paths in their "/" form, folders, message texts, byte sizes,
// the module's resources and version block.
#include "CEasyVersionRes.h"
#include "FormatByteSize.h"
#include "PathFunctions.h"
#include "ResourceReaders.h"
#include "ScopedEnv.h"
#include "StubTestSupport.h"
#include "SystemErrorText.h"

#include "OracleTools.h"

#include <clocale>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cptlib;

// The folder part runs up to and including the last slash, while the last component and the parent
// disregard a slash at the end: "/home/u/folder/" gives "folder" and "/home/u/". A missing
// extension is reported as ".", not as empty text, so callers cannot test for it with IsEmpty.
TEST(PathFunctions, SplitPathsAtTheirSlashes)
{
    const struct
    {
        const char* path;
        const char* folder;
        const char* last;
        const char* parent;
        const char* extension;
        const char* withoutExtension;
    } cases[] = {
        {"/home/u/setup.exe", "/home/u/", "setup.exe", "/home/u/", ".exe", "/home/u/setup"},
        {"/home/u/folder/", "/home/u/folder/", "folder", "/home/u/", ".", "/home/u/folder/"},
        {"/", "/", "", "", ".", "/"},
        {"/top", "/", "top", "/", ".", "/top"},
        {"name", "", "name", "", ".", "name"},
        {"", "", "", "", ".", ""},
        // A dot counts only in the last component.
        {"/a.d/installer", "/a.d/", "installer", "/a.d/", ".", "/a.d/installer"},
        {"/a/b.tar.gz", "/a/", "b.tar.gz", "/a/", ".gz", "/a/b.tar"},
        {"/a/.hidden", "/a/", ".hidden", "/a/", ".hidden", "/a/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFolderPart(c.path), c.folder);
        EXPECT_EQ(GetLastPathComponent(c.path), c.last);
        EXPECT_EQ(GetParentFolder(c.path), c.parent);
        EXPECT_EQ(GetExtension(c.path), c.extension);
        EXPECT_EQ(RemoveExtension(c.path), c.withoutExtension);
    }
    EXPECT_EQ(AddTrailingBackslash("/a"), "/a/");
    EXPECT_EQ(AddTrailingBackslash("/a/"), "/a/");
    // An empty path stays empty, since a slash added to it would turn "no path" into the root
    // folder.
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(RemoveTrailingBackslash("/a/"), "/a");
    EXPECT_EQ(RemoveTrailingBackslash("/a"), "/a");
    // The root keeps its slash, because without it nothing would be left of the path.
    EXPECT_EQ(RemoveTrailingBackslash("/"), "/");
    EXPECT_FALSE(IsRelativePath("/x"));
    EXPECT_FALSE(IsRelativePath("//server/x"));
    EXPECT_TRUE(IsRelativePath("x/y"));
    // Only a leading slash makes a path absolute, so a drive letter counts as relative here, and
    // so does null.
    EXPECT_TRUE(IsRelativePath("C:\\x"));
    EXPECT_TRUE(IsRelativePath(nullptr));
}

TEST(PathFunctions, FoldersAreMadeFoundAndRefused)
{
    const std::string dir = testenv::MakeScratchDir("paths");
    EXPECT_TRUE(CreateFolderPath((dir + "a/b/c/").c_str()));
    struct stat st;
    ASSERT_EQ(stat((dir + "a/b/c").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // A folder that already exists counts as success, so the call may be repeated.
    EXPECT_TRUE(CreateFolderPath((dir + "a/b/").c_str()));
    // The search drops missing components from the end: "a/b/x/y" loses "y" and "x" and comes back
    // as "a/b/" with a slash. A path that exists comes back as it was given, as the next check
    // shows with "a".
    EXPECT_EQ(GetNearestExistingFolder((dir + "a/b/x/y").c_str()), dir + "a/b/");
    EXPECT_EQ(GetNearestExistingFolder((dir + "a").c_str()), dir + "a");

    ASSERT_TRUE(testenv::WriteFile(dir + "file", "f"));
    // The error code is cleared first so that the value read below must come from the failing
    // call.
    SetLastError(0);
    EXPECT_FALSE(CreateFolderPath((dir + "file").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // A file in the middle of the path gives the same error as a file at its end.
    EXPECT_FALSE(CreateFolderPath((dir + "file/below").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_FALSE(CreateFolderPath(""));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    EXPECT_FALSE(CreateFolderPath(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    // Too long is refused whole, never cut to something that fits.
    EXPECT_FALSE(CreateFolderPath((dir + std::string(300, 'n')).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    // Each component has only eight letters, so it is the total length, beyond Linux's limit of
    // 4096 bytes, that must cause the refusal.
    std::string deep = dir;
    while (deep.size() < 5000)
        deep += "abcdefgh/";
    EXPECT_FALSE(CreateFolderPath(deep.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    // Not even the first folder may have been made, so the length has to be checked before any
    // creation starts.
    EXPECT_NE(stat((dir + "abcdefgh").c_str(), &st), 0);
}

TEST(PathFunctions, TheProgramTheTemporaryAndTheCurrentFolder)
{
    char self[4096];
    // readlink does not terminate its result, which is why the expected text is built from the
    // returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(GetModuleFilePath(), std::string(self, static_cast<size_t>(n)));
    const CString temp = GetTempFolder();
    ASSERT_FALSE(temp.IsEmpty());
    EXPECT_EQ(temp[temp.GetLength() - 1], '/');
    const CString a = MakeTempFileName("stb");
    const CString b = MakeTempFileName("stb");
    EXPECT_NE(a, b);
    EXPECT_EQ(GetFolderPart(a), temp);
    EXPECT_EQ(GetLastPathComponent(a).Left(3), "stb");
    EXPECT_EQ(testenv::ReadFile(a.GetString()), "");
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // getcwd gives no slash at the end except for the root, so one is added before the comparison.
    EXPECT_EQ(GetCurrentFolder(), AddTrailingBackslash(cwd));
    EXPECT_FALSE(GetSystemFolder().IsEmpty());
}

TEST(SystemErrorText, TextsWithoutLineBreakAndWithTheCode)
{
    EXPECT_EQ(GetSystemErrorText(ERROR_ACCESS_DENIED), "Access is denied.");
    EXPECT_EQ(GetSystemErrorTextWithCode(ERROR_DISK_FULL), "There is not enough space on the disk. (112)");
    // A code without a known message gives empty text. The variant with the code still appends its
    // part, leaving a leading space before the decimal value of 0x7777777.
    EXPECT_EQ(GetSystemErrorText(0x7777777), "");
    EXPECT_EQ(GetSystemErrorTextWithCode(0x7777777), " (125269879)");
}

// Units step by 1024, with one decimal for KB and MB and two from GB on. The unit is chosen before
// rounding: 1048575 bytes are still under 1 MB, so they show as "1024.0 KB". Sizes beyond the last
// unit stay in TB, so 3 << 50 becomes 3072.
TEST(FormatByteSize, PicksTheUnitAndTheDecimals)
{
    const std::vector<CString> units = {"KB", "MB", "GB", "TB"};
    const struct
    {
        ULONGLONG size;
        const char* text;
    } cases[] = {
        {0, "0.0 KB"},
        {512, "0.5 KB"},
        {1023, "1.0 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.00 GB"},
        {1610612736, "1.50 GB"},
        {1099511627776ull, "1.00 TB"},
        {3ull << 50, "3072.00 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatByteSize(c.size, units), c.text) << c.size;
    // The size selects the second unit, which this list lacks, so the name is left out but the
    // space before it stays. In the next check the fifth name is ignored.
    EXPECT_EQ(FormatByteSize(1048576, {"K"}), "1.0 ");
    EXPECT_EQ(FormatByteSize(10, {"K", "M", "G", "T", "extra"}), "0.0 K");
}

TEST(FormatByteSize, UsesTheLocalesDecimalMark)
{
    const std::string dir = testenv::MakeScratchDir("locales");
    int status = -1;
    // The locale is built in the scratch folder, so the test does not depend on which locales the
    // system has installed.
    testenv::RunCommand("localedef -i de_DE -f UTF-8 '" + dir + "de_DE.UTF-8' >/dev/null 2>&1", &status);
    // localedef returns 1 when it gave warnings but still wrote the locale, so that status is
    // accepted too.
    if (status != 0 && status != 1)
        ORACLE_UNAVAILABLE("localedef cannot build de_DE here");
    // LOCPATH must be set before setlocale runs, because that is where the C library looks for the
    // new locale.
    testenv::ScopedEnv path("LOCPATH", dir.c_str());
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    const CString text = FormatByteSize(1048576, {"KB", "MB", "GB", "TB"});
    // The locale belongs to the whole process, so it is put back before the comparison, and a
    // failure there cannot disturb later tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "1,0 MB");
}

// The running test program serves as the module, since it carries the NVX resources and the
// version block itself. Its copy gets 70000 random bytes at the end, and every lookup must give
// the same result for both files.
TEST(ModuleResources, ReadFromTheFileAlsoWithAnArchiveAppended)
{
    const std::string dir = testenv::MakeScratchDir("resources");
    const CString self = GetModuleFilePath();
    const std::string copy = dir + "installer";
    stubtest::Shell("cp " + stubtest::Q(self.GetString()) + " " + stubtest::Q(copy) +
                    " && head -c 70000 /dev/urandom >> " + stubtest::Q(copy));
    for (const std::string& file : {std::string(self.GetString()), copy})
    {
        SCOPED_TRACE(file);
        CStringA data;
        DWORD size = 0;
        ASSERT_EQ(ReadResourceData(file.c_str(), "NVXPackage", &data, &size), 0);
        EXPECT_EQ(size, 8u);
        // The data holds a zero byte, so the expected text needs its explicit length: 3 + 1 + 4 =
        // 8. Built from the literal alone it would end after "pkg".
        EXPECT_EQ(data.str(), std::string("pkg\0data", 8));
        // The result tells the failures apart: 2 is a readable module without that resource, 1
        // below is a file that is no module.
        EXPECT_EQ(ReadResourceData(file.c_str(), "NVXMissing", &data, nullptr), 2);
        std::vector<CString> names;
        ASSERT_EQ(EnumPrefixedResourceNames(file.c_str(), names), 0);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "NVXFirst");
        EXPECT_EQ(names[1], "NVXPackage");

        CEasyVersionRes version;
        ASSERT_TRUE(version.Load(file.c_str()));
        EXPECT_EQ(version.GetTranslation(), 0x040904E4u);
        ASSERT_NE(version.GetString("FileVersion"), nullptr);
        EXPECT_STREQ(version.GetString("FileVersion"), "5.1.0.62");
        EXPECT_STREQ(version.GetString("CompanyName"), "Brovista Test Makers");
        EXPECT_EQ(version.GetString("NoSuchValue"), nullptr);
    }
    ASSERT_TRUE(testenv::WriteFile(dir + "plain.txt", "not a module"));
    CStringA data;
    EXPECT_EQ(ReadResourceData((dir + "plain.txt").c_str(), "NVXFirst", &data, nullptr), 1);
    std::vector<CString> names;
    EXPECT_EQ(EnumPrefixedResourceNames((dir + "missing").c_str(), names), 1);
    // After a failed Load the object can still be asked: the translation is 0 and strings are
    // null.
    CEasyVersionRes none;
    EXPECT_FALSE(none.Load((dir + "plain.txt").c_str()));
    EXPECT_EQ(none.GetTranslation(), 0u);
    EXPECT_EQ(none.GetString("FileVersion"), nullptr);
    EXPECT_FALSE(none.Load(nullptr));
}
