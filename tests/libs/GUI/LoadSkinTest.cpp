// A skin file that is missing or broken fails with one message naming the file.
#include "LoadSkin.h"
#include "GExSkinFile.h"
#include "GFormSkin.h"
#include "SkinFixtures.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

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
