// A skin descriptor that is missing reads as empty; one that is broken still fails.
#include "GSkinDescriptor.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>

// The path is in a new scratch folder and the file is never written, so each getter has to fall
// back to the default it is given.
TEST(GSkinDescriptor, MissingFileGivesTheDefaults)
{
    const std::string file = testenv::MakeScratchDir("skin") + "General.skin";
    GSkinDescriptor skin(file.c_str());
    int value = 0;
    // This form returns whether the setting was found and still stores the default in value, which
    // started at 0.
    EXPECT_FALSE(skin.GetInt("Colors:DialogBg", value, 15658219));
    EXPECT_EQ(value, 15658219);
    EXPECT_EQ(skin.GetInt("BorderSize.Left", 4), 4);
    EXPECT_TRUE(skin.GetBool("TitleBar:Caption.Show", true));
    EXPECT_EQ(std::string(skin.GetString("TitleBar:Caption:Font.Family", "Arial").GetData()), "Arial");
}

TEST(GSkinDescriptor, ReadsAnExistingFile)
{
    const std::string file = testenv::MakeScratchDir("skin") + "General.skin";
    ASSERT_TRUE(testenv::WriteFile(file, "<General><SkinImage>a.jpg</SkinImage></General>\n"
                                         "<Colors><DialogBg>0x00FF00</DialogBg></Colors>\n"
                                         "<BorderSize Left=\"7\"/>\n"));
    GSkinDescriptor skin(file.c_str());
    // A colon steps into a child element and a dot names an attribute. The 0x text is read as
    // hexadecimal.
    EXPECT_EQ(skin.GetInt("Colors:DialogBg", 1), 0x00FF00);
    EXPECT_EQ(skin.GetInt("BorderSize.Left", 4), 7);
    EXPECT_EQ(std::string(skin.GetString("General:SkinImage", "").GetData()), "a.jpg");
    EXPECT_EQ(skin.GetInt("Colors:Missing", 3), 3);
}

TEST(GSkinDescriptor, BrokenFileOrFolderStillRaises)
{
    const std::string dir = testenv::MakeScratchDir("skin");
    // The closing tag does not match the opening one, so the XML is not well formed.
    ASSERT_TRUE(testenv::WriteFile(dir + "Broken.skin", "<Colors>\n<DialogBg>1</Dialog>\n</Colors>\n"));
    EXPECT_THROW(GSkinDescriptor skin((dir + "Broken.skin").c_str()), ExPathAccessXmlDoc);
    // A folder exists, so it is not treated like a missing file.
    EXPECT_THROW(GSkinDescriptor skin(dir.c_str()), ExPathAccessXmlDoc);
}
