// Program folders, settings files, titles and the sibling programs. Every test points the
// program folder ($BROVISTA_PROGRAM_DIR), the registry and the application-data folder into
// fresh sandbox folders. The test program's own version is 6.1.2.0.
#include "ProgramFolders.h"
#include "Core.h"

#include "GIniFile.h"
#include "GModule.h"
#include "GSystem.h"
#include "TestEnv.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// The length is passed along, so the copy does not stop at a zero byte inside the text.
std::string S(const GString& s)
{
    return std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

// An empty folder name becomes "/", and a name that already ends in a slash is returned as it is.
std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// Writes below HKEY_LOCAL_MACHINE and creates the key when it is missing. A null name sets the
// key's default value, which the panorama test relies on.
void SetRegistryString(const char* key, const char* name, const std::string& value)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating zero, as REG_SZ data must: "X" is stored with 2 bytes.
    EXPECT_EQ(RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

const char* const kVantorKey = "Software\\Norvane\\VantorGrafik";
// The subfolders in the order in which the missing-content test expects them to be created:
// albums, brushes and fx exist after a failure at gradients, scripts does not.
const char* const kContent[] = {"albums", "brushes", "fx", "gradients", "scripts"};

// Gives each test its own program, registry and application-data folders. The three path members
// end in a slash, so file names are appended to them directly.
class ProgramFolders : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitModule(GetModuleHandleA(nullptr));
        // The install folder holds the program folder "bin/", as the sibling lookups expect.
        m_install = testenv::MakeScratchDir("install");
        m_program = m_install + "bin/";
        fs::create_directories(m_program);
        // Given without its trailing separator: the lookup adds it.
        setenv("BROVISTA_PROGRAM_DIR", m_program.substr(0, m_program.size() - 1).c_str(), 1);
        // A fresh registry folder means that no value set by another test is found, so the lookups
        // start from their built-in answers.
        setenv("BROVISTA_REGISTRY_DIR", testenv::MakeScratchDir("registry").c_str(), 1);
        setenv("XDG_DATA_HOME", testenv::MakeScratchDir("data").c_str(), 1);

        // Asked for only after XDG_DATA_HOME is set, since the answer has to lie below that
        // folder.
        m_appData = WithSlash(S(GetLocalAppDataDir()));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It stops a test before it writes into the real user's data.
        ASSERT_EQ(m_appData.rfind(testenv::SandboxDir(), 0), 0u) << "application data outside the sandbox";
    }

    void TearDown() override
    {
        // The variables belong to the process and would otherwise still redirect a test that does
        // not use this fixture.
        unsetenv("BROVISTA_PROGRAM_DIR");
        unsetenv("BROVISTA_REGISTRY_DIR");
    }

    // The file is replaced as a whole, so a name set by an earlier call is gone unless it is given
    // again.
    void WriteVersionCfg(const std::string& lines)
    {
        ASSERT_TRUE(testenv::WriteFile(m_program + "Version.cfg", "[Version]\n" + lines));
    }

    // The default content folder with one file in each named subfolder.
    void MakeDefaultContent(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            // The additional level "deep" makes a copy that takes only the direct children of a
            // folder fail the tests. Each file contains its folder's name, so a mixed-up copy
            // shows too.
            fs::create_directories(m_program + "default/" + name + "/deep");
            ASSERT_TRUE(testenv::WriteFile(m_program + "default/" + name + "/deep/" + name + ".txt", name));
        }
    }

    std::string m_install;
    std::string m_program;
    std::string m_appData;
};

TEST_F(ProgramFolders, FoldersBelowTheProgramFolder)
{
    // The folder comes back with one trailing slash although the variable was set without it.
    EXPECT_EQ(S(GetProgramFolder()), m_program);
    EXPECT_EQ(S(GetSkinsFolder()), m_program + "skins/bv/classic/");
    EXPECT_EQ(S(GetDefaultContentFolder()), m_program + "default/");
}

TEST(ProgramFolder, WithoutOverrideIsTheFolderOfTheProgramFile)
{
    // This test stays outside the fixture because SetUp would set the very override that has to be
    // absent here.
    unsetenv("BROVISTA_PROGRAM_DIR");
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // readlink does not terminate its result, so the string is built from the returned length.
    const std::string path(self, static_cast<size_t>(n));
    // Cutting after the last slash keeps the slash: "/a/b/test" gives "/a/b/".
    EXPECT_EQ(S(GetProgramFolder()), path.substr(0, path.rfind('/') + 1));
}

TEST_F(ProgramFolders, WithoutVersionCfgTheBuiltInNamesStand)
{
    // The argument decides whether the vendor's name is put in front of the product's.
    EXPECT_EQ(S(GetProductTitle(true)), "Norvane Tavelle");
    EXPECT_EQ(S(GetProductTitle(false)), "Tavelle");
    EXPECT_EQ(S(GetVendorName()), "Norvane");
    EXPECT_EQ(S(GetAppName(false)), "Tavelle");
    EXPECT_EQ(S(GetVendorUrl()), "https://www.norvane.com");
    // Version 6.1.2.0: "major.minor" names the folder, the major version the instance.
    EXPECT_EQ(S(GetUserDataFolder()), m_appData + "Norvane/Tavelle/6.1/");
    EXPECT_EQ(S(GetInstanceName()), "Norvane 6");
}

TEST_F(ProgramFolders, VersionCfgRenamesTheProductButNotTheFolder)
{
    struct Case
    {
        const char* lines;
        const char* titleWithVendor;
        const char* title;
        const char* folder;
        const char* instance;
    };
    // AppName reaches the titles only, while Vendor also changes the data folder and the instance
    // name. With both set to X and Y the title is "Y X", yet the folder stays "Y/Tavelle/6.1/", so
    // renaming the product does not lose the user's data.
    const Case cases[] = {
        {"AppName=X\n", "Norvane X", "X", "Norvane/Tavelle/6.1/", "Norvane 6"},
        {"Vendor=Y\n", "Y Tavelle", "Tavelle", "Y/Tavelle/6.1/", "Y 6"},
        {"Vendor=Y\nAppName=X\nVendorURL=https://y.example\n", "Y X", "X", "Y/Tavelle/6.1/", "Y 6"},
    };
    // The names are asked for again after each rewrite of the file, so they must not be remembered
    // from an earlier call.
    for (const Case& c : cases)
    {
        WriteVersionCfg(c.lines);
        EXPECT_EQ(S(GetProductTitle(true)), c.titleWithVendor) << c.lines;
        EXPECT_EQ(S(GetProductTitle(false)), c.title) << c.lines;
        // With true the built-in name is returned, whatever AppName says; the folder name keeps to
        // the same word.
        EXPECT_EQ(S(GetAppName(true)), "Tavelle") << c.lines;
        EXPECT_EQ(S(GetUserDataFolder()), m_appData + c.folder) << c.lines;
        EXPECT_EQ(S(GetInstanceName()), c.instance) << c.lines;
    }
    // The file of the last case is still in place, and it is the one that names a URL.
    EXPECT_EQ(S(GetVendorUrl()), "https://y.example");
}

TEST_F(ProgramFolders, UserIniIsNamedAfterTheProgramInTheUserDataFolder)
{
    // The folder is made by the test first, so what is checked is the place and name of the file,
    // not the creation of its folder.
    fs::create_directories(m_appData + "Norvane/Tavelle/6.1");
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    ASSERT_TRUE(ini);
    ASSERT_TRUE(ini->WriteString("S", "K", "V"));
    // The text is read from the disk and not through the ini class, which proves both the path and
    // that the value was really written.
    const std::string text = testenv::ReadFile(m_appData + "Norvane/Tavelle/6.1/test_core.ini");
    EXPECT_NE(text.find("K=V"), std::string::npos) << text;
}

TEST_F(ProgramFolders, FormatWithProductTitle)
{
    EXPECT_EQ(S(FormatWithProductTitle(50097, true)), "About Norvane Tavelle");
    EXPECT_EQ(S(FormatWithProductTitle(50097, false)), "About Tavelle");
    EXPECT_EQ(S(FormatWithProductTitle(49207, false)), "Tavelle Mask (*.hnm)|*.hnm");
    // No resource text, or the text that stands for empty: empty, whatever the title.
    EXPECT_EQ(S(FormatWithProductTitle(50200, true)), "");
    EXPECT_EQ(S(FormatWithProductTitle(50099, true)), "");
    // A text with a conversion other than "%s" is never handed arguments it does not take.
    EXPECT_EQ(S(FormatWithProductTitle(50098, true)), "Count %d of %s");

    // An AppName that is present but empty counts as a name, so the built-in one does not step in.
    // The title without vendor is then empty and so is the whole text; with the vendor the title
    // is "Norvane " and its blank stays at the end.
    WriteVersionCfg("AppName=\n");
    EXPECT_EQ(S(FormatWithProductTitle(50097, false)), "");
    EXPECT_EQ(S(FormatWithProductTitle(50097, true)), "About Norvane ");
}

TEST_F(ProgramFolders, CreateUserFoldersCopiesTheDefaultContent)
{
    MakeDefaultContent({"albums", "brushes", "fx", "gradients", "scripts"});
    const std::string user = m_appData + "Norvane/Tavelle/6.1/";
    // Makes sure that the files found below were put there by the call and not by the setup.
    ASSERT_FALSE(fs::exists(user));
    EXPECT_TRUE(Core::CreateUserFolders());
    for (const char* name : kContent)
        EXPECT_EQ(testenv::ReadFile(user + name + "/deep/" + name + ".txt"), name) << name;
    // A second start finds everything in place.
    EXPECT_TRUE(Core::CreateUserFolders());
}

TEST_F(ProgramFolders, ExistingUserFoldersAreNeverRefreshed)
{
    MakeDefaultContent({"albums", "brushes", "fx", "gradients", "scripts"});
    const std::string user = m_appData + "Norvane/Tavelle/6.1/";
    // Two of the five folders exist beforehand, one with a file of the user's and one empty. The
    // decision is made for each folder by its existence alone: these two are left as they are and
    // the other three are copied.
    fs::create_directories(user + "albums");
    fs::create_directories(user + "brushes"); // empty, and stays so
    ASSERT_TRUE(testenv::WriteFile(user + "albums/mine.txt", "mine"));

    EXPECT_TRUE(Core::CreateUserFolders());
    EXPECT_EQ(testenv::ReadFile(user + "albums/mine.txt"), "mine");
    // The default content of albums was not merged into the existing folder.
    EXPECT_FALSE(fs::exists(user + "albums/deep"));
    EXPECT_TRUE(fs::is_empty(user + "brushes"));
    for (const char* name : {"fx", "gradients", "scripts"})
        EXPECT_EQ(testenv::ReadFile(user + name + "/deep/" + name + ".txt"), name) << name;
}

TEST_F(ProgramFolders, MissingDefaultContentEndsTheSequence)
{
    // gradients is left out. The three folders before it are created and stay, the call reports
    // failure, and scripts is not reached although its default content is there.
    MakeDefaultContent({"albums", "brushes", "fx", "scripts"});
    const std::string user = m_appData + "Norvane/Tavelle/6.1/";
    EXPECT_FALSE(Core::CreateUserFolders());
    for (const char* name : {"albums", "brushes", "fx"})
        EXPECT_TRUE(fs::is_directory(user + name)) << name;
    EXPECT_FALSE(fs::exists(user + "gradients"));
    EXPECT_FALSE(fs::exists(user + "scripts"));
}

TEST_F(ProgramFolders, EnsureUserSubfolder)
{
    // Two plain scratch folders stand in for the default content and the user data, since the
    // function takes both as arguments.
    const std::string defaults = testenv::MakeScratchDir("defaults");
    const std::string user = testenv::MakeScratchDir("user");
    fs::create_directories(defaults + "fx");
    ASSERT_TRUE(testenv::WriteFile(defaults + "fx/a.txt", "a"));
    fs::create_directories(user + "albums");

    EXPECT_TRUE(EnsureUserSubfolder(defaults.c_str(), user.c_str(), "albums")); // present, no default needed
    EXPECT_FALSE(EnsureUserSubfolder(defaults.c_str(), user.c_str(), "brushes")); // neither side has it
    // The failed call must not leave an empty folder behind, because an existing folder is taken
    // as complete at the next start.
    EXPECT_FALSE(fs::exists(user + "brushes"));
    EXPECT_TRUE(EnsureUserSubfolder(defaults.c_str(), user.c_str(), "fx"));
    EXPECT_EQ(testenv::ReadFile(user + "fx/a.txt"), "a");
}

TEST_F(ProgramFolders, UserDataFolderThatCannotBeMadeFailsStartUp)
{
    MakeDefaultContent({"albums", "brushes", "fx", "gradients", "scripts"});
    // A file where the vendor's folder would go.
    fs::create_directories(m_appData);
    // A folder cannot be created where a plain file has the name, so the path below it cannot be
    // made either.
    ASSERT_TRUE(testenv::WriteFile(m_appData + "Norvane", "not a folder"));
    EXPECT_FALSE(Core::CreateUserFolders());
}

TEST_F(ProgramFolders, IncrementStartCountCreatesTheStatisticsSection)
{
    const std::string user = m_appData + "Norvane/Tavelle/6.1/";
    EXPECT_EQ(Core::GetStartCount(), 0); // no folder, no file
    fs::create_directories(user);
    // The file starts without a Statistics section, which reads as a count of 0. The first
    // increment has to add the section and keep the foreign one.
    ASSERT_TRUE(testenv::WriteFile(user + "test_core.ini", "[Other]\nKey=Value\n"));
    EXPECT_EQ(Core::GetStartCount(), 0);

    Core::IncrementStartCount();
    EXPECT_EQ(Core::GetStartCount(), 1);
    // Opened after the increment, so both values are read from what was written to the file.
    GIniFile ini((user + "test_core.ini").c_str());
    EXPECT_EQ(S(ini.ReadString("Statistics", "StartCount", "")), "1");
    EXPECT_EQ(S(ini.ReadString("Other", "Key", "")), "Value");

    // The second call finds the stored 1 and goes on from there to 2, where the first had nothing
    // to read.
    Core::IncrementStartCount();
    EXPECT_EQ(Core::GetStartCount(), 2);
}

TEST_F(ProgramFolders, SiblingProgramFromTheRegistry)
{
    EXPECT_EQ(S(GetVantorRegistryKey()), "VantorGrafik");
    EXPECT_EQ(S(GetProgramTitle()), "Quillmark");
    EXPECT_EQ(S(GetVantorStarterName()), "VantorGraphicsStarter");
    // With no registry values and no program next to the install folder the name is empty, which
    // also means not installed.
    EXPECT_EQ(S(GetVantorProgramFile()), "");
    EXPECT_FALSE(IsVantorInstalled());

    // ProgramPath without ProgramEXE: the parent of the program folder is looked at.
    const std::string sibling = testenv::MakeScratchDir("vantor");
    SetRegistryString(kVantorKey, "ProgramPath", sibling.substr(0, sibling.size() - 1));
    ASSERT_TRUE(testenv::WriteFile(sibling + "Vantor.exe", ""));
    // The file in the folder named by ProgramPath is not enough: without ProgramEXE that folder is
    // not searched.
    EXPECT_FALSE(IsVantorInstalled());
    ASSERT_TRUE(testenv::WriteFile(m_install + "Vantor.exe", ""));
    EXPECT_EQ(S(GetVantorProgramFile()), m_install + "Vantor.exe");
    EXPECT_TRUE(IsVantorInstalled());

    // Both values: the folder gets its separator, the program name follows.
    SetRegistryString(kVantorKey, "ProgramEXE", "Sibling.bin");
    // Once both values are set there is no falling back. Two files named Vantor.exe exist at this
    // point, but only Sibling.bin counts.
    EXPECT_FALSE(IsVantorInstalled());
    ASSERT_TRUE(testenv::WriteFile(sibling + "Sibling.bin", ""));
    EXPECT_EQ(S(GetVantorProgramFile()), sibling + "Sibling.bin");

    SetRegistryString(kVantorKey, "ProgramTitle", "Quill Pro");
    EXPECT_EQ(S(GetProgramTitle()), "Quill Pro");
    // Upper and lower case matter: "vantor32" leaves the default starter name, while "Vantor32" is
    // accepted and gets "Starter" appended.
    SetRegistryString(kVantorKey, "VantorIcon", "vantor32");
    EXPECT_EQ(S(GetVantorStarterName()), "VantorGraphicsStarter");
    SetRegistryString(kVantorKey, "VantorIcon", "Vantor32");
    EXPECT_EQ(S(GetVantorStarterName()), "Vantor32Starter");

    // "Install.cfg" moves the whole lookup to another key.
    ASSERT_TRUE(testenv::WriteFile(m_program + "Install.cfg", "[Install]\nMorvik_Vantor_Regkey=Other\n"));
    EXPECT_EQ(S(GetVantorRegistryKey()), "Other");
    // The new key has no values yet, so the built-in title returns although "Quill Pro" is still
    // stored under the first key.
    EXPECT_EQ(S(GetProgramTitle()), "Quillmark");
    SetRegistryString("Software\\Norvane\\Other", "ProgramTitle", "Other Title");
    EXPECT_EQ(S(GetProgramTitle()), "Other Title");
}

TEST_F(ProgramFolders, ScreenVideoPlayerAndTutorialVideos)
{
    fs::create_directories(m_install + "Camtasia");
    // The folder alone does not count; the player file itself must exist.
    EXPECT_EQ(S(GetScreenVideoPlayerFile()), "");
    ASSERT_TRUE(testenv::WriteFile(m_install + "Camtasia/CamPlay.exe", ""));
    EXPECT_EQ(S(GetScreenVideoPlayerFile()), m_install + "Camtasia/CamPlay.exe");
    // Tutorials need both the player and at least one video named in Install.cfg, so the two
    // conditions are switched on one after the other.
    EXPECT_FALSE(HasTutorialVideos()); // no video named

    ASSERT_TRUE(testenv::WriteFile(m_program + "Install.cfg", "[Web]\nTutorialVideo_1=intro.camrec\n"));
    EXPECT_TRUE(HasTutorialVideos());

    // With "ProgramPath" the player is looked for below the sibling's folder only.
    const std::string sibling = testenv::MakeScratchDir("vantor");
    SetRegistryString(kVantorKey, "ProgramPath", sibling);
    // The player below the install folder still exists but is no longer considered, and without a
    // player the named video does not help either.
    EXPECT_EQ(S(GetScreenVideoPlayerFile()), "");
    EXPECT_FALSE(HasTutorialVideos());
    fs::create_directories(sibling + "Camtasia");
    ASSERT_TRUE(testenv::WriteFile(sibling + "Camtasia/CamPlay.exe", ""));
    EXPECT_EQ(S(GetScreenVideoPlayerFile()), sibling + "Camtasia/CamPlay.exe");
    EXPECT_TRUE(HasTutorialVideos());
}

TEST_F(ProgramFolders, FindPanoramaProgram)
{
    GString path("unchanged");
    // The flag starts as true so that the false seen afterwards must have been set by the call.
    bool found = true;
    EXPECT_FALSE(FindPanoramaProgram(path, found));
    EXPECT_FALSE(found);

    const std::string folder = testenv::MakeScratchDir("wendspan");
    // The null name stores the folder as the key's default value. It has no trailing slash, so the
    // lookup must add one before the program name.
    SetRegistryString("SOFTWARE\\Wendspan", nullptr, folder.substr(0, folder.size() - 1));
    found = true;
    // A registry entry whose program is missing on the disk counts as not found.
    EXPECT_FALSE(FindPanoramaProgram(path, found));
    EXPECT_FALSE(found);

    fs::create_directories(folder + "Wendspan.exe"); // any kind of file-system object counts
    EXPECT_TRUE(FindPanoramaProgram(path, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(S(path), folder + "Wendspan.exe");
}

} // namespace

namespace
{

// A named pipe or a device in the place of any settings file read at start-up is named by the
// check the start-up makes first; missing files and ordinary ones pass.
TEST_F(ProgramFolders, CheckSettingsFilesNamesAPipeOrADeviceInAnyPlace)
{
    // None of the files exists yet in the fresh folders, and that is no error.
    EXPECT_EQ(S(CheckSettingsFiles()), "");
    const std::string user = m_appData + "Norvane/Tavelle/6.1/";
    fs::create_directories(user);
    const std::string registry = WithSlash(std::getenv("BROVISTA_REGISTRY_DIR"));
    const std::string files[] = {
        m_program + "Version.cfg",          m_program + "Install.cfg", registry + "HKEY_LOCAL_MACHINE.ini",
        registry + "HKEY_CURRENT_USER.ini", user + "test_core.ini",    user + "ImportExport.ini"};
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        // The expected wording follows from the path: the two files in the scratch folder called
        // "registry" are registry files, the other four are settings files.
        const std::string kind = file.find("registry") == std::string::npos ? "settings" : "registry";
        // Opening a pipe without a writer would block, so the check must recognise it without
        // reading from it.
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        EXPECT_EQ(S(CheckSettingsFiles()),
                  "the " + kind + " file \"" + file + "\" is a named pipe, not a regular file.");
        ASSERT_EQ(unlink(file.c_str()), 0);
        // The link leads to a device that never ends. The report names a character device and not
        // a link, so the check looks at the target.
        ASSERT_EQ(symlink("/dev/zero", file.c_str()), 0);
        EXPECT_EQ(S(CheckSettingsFiles()),
                  "the " + kind + " file \"" + file + "\" is a character device, not a regular file.");
        ASSERT_EQ(unlink(file.c_str()), 0);
        // An ordinary file stays behind in each place, so the next round has just one file that
        // can be reported.
        ASSERT_TRUE(testenv::WriteFile(file, "[Version]\n"));
        EXPECT_EQ(S(CheckSettingsFiles()), "");
    }
    // 33 shifted by 20 bits is 34603008 bytes, which is 1 MiB above the limit of 32 MiB. By now
    // the other five files are ordinary and pass, so this one is named.
    ASSERT_TRUE(testenv::WriteFile(user + "test_core.ini", std::string(33u << 20, ';')));
    EXPECT_EQ(S(CheckSettingsFiles()),
              "the settings file \"" + user + "test_core.ini\" is larger than 32 MiB.");
}

} // namespace
