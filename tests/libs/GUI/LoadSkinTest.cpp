// A skin file that is missing or broken fails with one message naming the file.
#include "LoadSkin.h"
#include "BoundedChild.h"
#include "GExSkinFile.h"
#include "GFormSkin.h"
#include "SkinFixtures.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(LoadSkinTest, MissingOrBrokenFilesRaiseAMessageNamingTheFile)
{
    SkinImageLoaderDouble loader;
    const std::string dir = testenv::MakeScratchDir("skins");
    ASSERT_TRUE(testenv::WriteFile(dir + "Broken.skin", "<General><SkinImage>sheet.jpg</General>\n"));
    ASSERT_TRUE(testenv::WriteFile(dir + "NoImageName.skin", "<IntValues><A>1</A></IntValues>\n"));
    ASSERT_TRUE(
        testenv::WriteFile(dir + "NoImage.skin", "<General><SkinImage>gone.jpg</SkinImage></General>\n"));
    ASSERT_TRUE(testenv::WriteFile(dir + "Folder.skin", "<General><SkinImage>sub</SkinImage></General>\n"));
    std::filesystem::create_directory(dir + "sub");
    struct
    {
        const char* descriptor;
        std::string named; // the file the message names
    } const cases[] = {
        {"Missing.skin", dir + "Missing.skin"},
        {"Broken.skin", dir + "Broken.skin"},
        {"NoImageName.skin", dir + "NoImageName.skin"},
        {"NoImage.skin", dir + "gone.jpg"},
        {"Folder.skin", dir + "sub"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.descriptor);
        const std::string file = dir + c.descriptor;
        for (bool form : {false, true})
        {
            try
            {
                std::unique_ptr<GSkin> skin(form ? static_cast<GSkin*>(LoadFormSkin(file.c_str()))
                                                 : LoadSkin(file.c_str()));
                ADD_FAILURE() << "no exception";
            }
            catch (const GExSkinFile& ex)
            {
                EXPECT_EQ(std::string(ex.GetFileName().GetData()), c.named);
                EXPECT_NE(std::string(ex.GetMessage().GetData()).find("\"" + c.named + "\""),
                          std::string::npos)
                    << ex.GetMessage().GetData();
            }
        }
    }
    EXPECT_EQ(loader.loads, 0);
}

// A pipe or a device in a skin file's or skin image's place, or a descriptor nested deeper than
// any skin, fails at once with one message that names the file and says what is wrong.
TEST(LoadSkinTest, PipesDevicesAndDeepNestingFailWithAMessageNamingTheFile)
{
    SkinImageLoaderDouble loader;
    const std::string dir = testenv::MakeScratchDir("skins");
    ASSERT_EQ(mkfifo((dir + "Pipe.skin").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "Zero.skin").c_str()), 0);
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<General>";
    ASSERT_TRUE(testenv::WriteFile(dir + "Deep.skin", deep));
    ASSERT_TRUE(
        testenv::WriteFile(dir + "PipeImage.skin", "<General><SkinImage>pipe.jpg</SkinImage></General>\n"));
    ASSERT_EQ(mkfifo((dir + "pipe.jpg").c_str(), 0600), 0);
    ASSERT_TRUE(
        testenv::WriteFile(dir + "ZeroImage.skin", "<General><SkinImage>zero.jpg</SkinImage></General>\n"));
    ASSERT_EQ(symlink("/dev/zero", (dir + "zero.jpg").c_str()), 0);
    struct
    {
        const char* descriptor;
        std::string message;
    } const cases[] = {
        {"Pipe.skin", "The skin file \"" + dir + "Pipe.skin\" is a named pipe, not a regular file."},
        {"Zero.skin", "The skin file \"" + dir + "Zero.skin\" is a character device, not a regular file."},
        {"Deep.skin", "The skin file \"" + dir + "Deep.skin\" nests its elements more than 256 levels deep."},
        {"PipeImage.skin", "The skin image \"" + dir + "pipe.jpg\" is a named pipe, not a regular file."},
        {"ZeroImage.skin",
         "The skin image \"" + dir + "zero.jpg\" is a character device, not a regular file."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.descriptor);
        const std::string file = dir + c.descriptor;
        // In a child: a reader that waited on the pipe, read the device without end or ran out of
        // stack fails the test instead of stopping it.
        const int result = testenv::RunBounded(
            [&]
            {
                try
                {
                    std::unique_ptr<GFormSkin> skin(LoadFormSkin(file.c_str()));
                    return 1;
                }
                catch (const GExSkinFile& ex)
                {
                    return std::string(ex.GetMessage().GetData()) == c.message ? 0 : 2;
                }
            });
        EXPECT_EQ(result, 0) << c.message;
    }
    EXPECT_EQ(loader.loads, 0);
}
