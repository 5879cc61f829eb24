// The data folders and settings files of a module.
#include "AppDataFolders.h"
#include "BridgeObject.h"

#include "ScopedEnv.h"
#include "TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace
{

// Checks how a module's path, the environment and small ini files together decide where its data
// lives. Each test starts with its own scratch module folder and its own common root, the latter
// handed over through an environment variable for as long as the fixture lives. The tests lay down
// ini files with Write and then ask AppDataFolders or BridgeObject, so the order of writing,
// asking and resetting is part of what is checked.
class AppDataFoldersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        moduleFolder = testenv::MakeScratchDir("module");
        modulePath = moduleFolder + "libBridge.so";
    }
    static void Write(const std::string& path, const std::string& text)
    {
        // Opening a file does not create its folders, and the settings files lie in folders that
        // may not exist yet.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(testenv::WriteFile(path, text));
    }

    // Has to stay above the next member: members are initialised in the order of declaration, and
    // the variable's value is taken from this string.
    std::string commonRoot = testenv::MakeScratchDir("common");
    testenv::ScopedEnv common{"BROVISTA_COMMON_APPDATA_DIR", commonRoot.c_str()};
    std::string moduleFolder;
    std::string modulePath;
};

std::string CurrentUser()
{
    // getpwuid answers null for a user without an entry; the name is copied out because the entry
    // lies in storage that the next lookup may overwrite.
    passwd* entry = getpwuid(getuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

} // namespace

TEST(AppDataFoldersJoin, ExactlyOneSeparatorBetweenTheParts)
{
    // Separators at the joint collapse however many there are, so "a//" and "//b/c" give "a/b/c".
    // An empty part adds no separator, yet a lone "/" stays the root.
    const char* cases[][3] = {{"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a//", "//b/c", "a/b/c"},
                              {"/", "b", "/b"},  {"", "b", "b"},     {"/x/y", "", "/x/y"}};
    for (const auto& c : cases)
        EXPECT_EQ(AppDataFolders::Join(c[0], c[1]), c[2]) << c[0] << " + " << c[1];
}

TEST_F(AppDataFoldersTest, ModuleNameHoldsNoDriveColonAndNoSeparator)
{
    AppDataFolders windowsStyle("C:\\Program Files\\Maker\\Bridge.dll");
    std::string name = windowsStyle.ModuleName();
    // Drops what follows the last dash, so the checks below see only the part made from the path;
    // without a dash the whole name is checked.
    std::string first = name.substr(0, name.rfind('-'));
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first.find(':'), std::string::npos) << name;
    EXPECT_EQ(first.find('\\'), std::string::npos) << name;
    EXPECT_NE(first.find("Program Files_Maker_Bridge"), std::string::npos) << name;

    AppDataFolders here(modulePath.c_str());
    EXPECT_EQ(here.ModuleName().find('/'), std::string::npos);
    // Two modules of one name in two folders keep apart.
    std::string other = testenv::MakeScratchDir("other") + "libBridge.so";
    EXPECT_NE(AppDataFolders(other.c_str()).ModuleName(), here.ModuleName());
}

TEST_F(AppDataFoldersTest, CommonFolderAndSettingsFile)
{
    AppDataFolders folders(modulePath.c_str());
    // The scratch folder's name ends in a separator; it is cut off so that the expected paths have
    // just one.
    std::string root = commonRoot.substr(0, commonRoot.size() - 1);
    EXPECT_EQ(folders.GetCommonFolder(), root + "/Brovista/" + folders.ModuleName());
    EXPECT_EQ(folders.GetCommonIni(), folders.GetCommonFolder() + "/libBridge.ini");
    EXPECT_EQ(folders.GetCommonPath("/sub/file.txt"), folders.GetCommonFolder() + "/sub/file.txt");
    // Kept data is shared by all users.
    EXPECT_FALSE(folders.IsPerUser());
    EXPECT_EQ(folders.GetUserFolder(), folders.GetCommonFolder() + "/All Users");
    EXPECT_EQ(folders.GetUserIni(), folders.GetUserFolder() + "/libBridge.ini");
}

TEST_F(AppDataFoldersTest, InstallationModeDecidesPerUserData)
{
    const struct
    {
        const char* install;
        bool perUser;
    } cases[] = {{"[Install]\nDataMode=2\n", true},
                 {"[Install]\nDataMode=1\n", false},
                 {"[Install]\nOther=2\n", false},
                 {nullptr, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.install ? c.install : "(no file)");
        // The file of the case before would otherwise decide the case that has none.
        std::filesystem::remove(moduleFolder + "Install.ini");
        if (c.install)
            Write(moduleFolder + "Install.ini", c.install);
        AppDataFolders folders(modulePath.c_str());
        EXPECT_EQ(folders.IsPerUser(), c.perUser);
    }
    // A mode word in the common settings that says the mode is known overrides the installation.
    AppDataFolders folders(modulePath.c_str());
    Write(folders.GetCommonIni(), "[Data]\nMode=13\n");
    // Without this file the installation alone would mean shared data, as in the last case above,
    // so a true answer can only come from the mode word.
    std::filesystem::remove(moduleFolder + "Install.ini");
    EXPECT_TRUE(folders.IsPerUser());
    Write(folders.GetCommonIni(), "[Data]\nMode=5\n");
    // Now the installation says per user and the common settings say shared, so the false answer
    // after Reset shows that the settings win.
    Write(moduleFolder + "Install.ini", "[Install]\nDataMode=2\n");
    EXPECT_TRUE(folders.IsPerUser()) << "the mode is kept until Reset";
    folders.Reset();
    EXPECT_FALSE(folders.IsPerUser());
}

TEST_F(AppDataFoldersTest, PerUserFolderFromTheUserMapOrTheUsersData)
{
    const std::string user = CurrentUser();
    ASSERT_FALSE(user.empty());
    Write(moduleFolder + "Install.ini", "[Install]\nDataMode=2\n");
    {
        AppDataFolders folders(modulePath.c_str());
        // A std::string must not be built from a null pointer, so an unset variable becomes an
        // empty text and stops the test at the assertion.
        std::string appData = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        ASSERT_FALSE(appData.empty());
        EXPECT_EQ(folders.GetUserFolder(), AppDataFolders::Join(appData, "Brovista/" + folders.ModuleName()));
    }
    // A new object, so that nothing kept by the one above can hide the map entry written next.
    AppDataFolders folders(modulePath.c_str());
    Write(folders.GetCommonIni(), "[UserFolders]\n" + user + "=/srv/data/" + user + "\n");
    EXPECT_EQ(folders.GetUserFolder(), "/srv/data/" + user);
    EXPECT_EQ(folders.GetUserIni(), "/srv/data/" + user + "/libBridge.ini");
}

TEST_F(AppDataFoldersTest, InstallValueFromTheNamedFolderOrBesideTheModule)
{
    BridgeObject bridge;
    EXPECT_EQ(bridge.ReadInstallValue(modulePath.c_str()), -1);
    EXPECT_EQ(bridge.ReadInstallValue(nullptr), -1);

    Write(moduleFolder + "Setup.ini", "[Install]\nValue=7\n");
    // The same bridge answered -1 for this path before the file existed, so a failed lookup must
    // not be remembered.
    EXPECT_EQ(bridge.ReadInstallValue(modulePath.c_str()), 7);

    std::string named = testenv::MakeScratchDir("named");
    Write(named + "Folder.ini", "[Install]\nValue=9\n");
    AppDataFolders folders(modulePath.c_str());
    // Blanks and a closing separator around the folder's name do not count.
    Write(folders.GetUserIni(), "[Data]\nFolder=  " + named + "  \n");
    // Setup.ini beside the module still says 7, so 9 shows that the named folder goes first.
    EXPECT_EQ(folders.ReadInstallValue(), 9);
    EXPECT_EQ(bridge.ReadInstallValue(modulePath.c_str()), 9);
    // A named folder without the value answers -1, not the value beside the module.
    Write(named + "Folder.ini", "[Install]\nOther=1\n");
    EXPECT_EQ(folders.ReadInstallValue(), -1);
}
