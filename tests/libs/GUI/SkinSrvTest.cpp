// The skin service over a small fixture set of the thirteen skin files.
#include "SkinSrv.h"
#include "GExSkinFile.h"
#include "SkinFixtures.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
// A copy of the fixture set that a test may change.
std::string CopyOfTheSet()
{
    const std::string dir = testenv::MakeScratchDir("skinset");
    std::filesystem::copy(skintest::Fixture("set"), dir);
    return dir;
}
} // namespace

TEST(SkinSrvTest, ReadsEveryFileOnceAndSharesTheFrameOfDialogs)
{
    SkinImageLoaderDouble loader;
    SkinSrv srv(GFileName(skintest::Fixture("set/").c_str()));
    EXPECT_EQ(loader.loads, 12); // "PicWin.skin" is read once for two entries
    struct
    {
        GSkin* skin;
        const char* file;
    } const entries[] = {
        {srv.GetControlsSkin(), "Controls"},
        {srv.GetMainSkin(), "Main"},
        {srv.GetPicWinSkin(), "PicWin"},
        {srv.GetDialogSkin(), "PicWin"},
        {srv.GetIconsSkin(), "Icons"},
        {srv.GetTutorSkin(), "Tutor"},
        {srv.GetBrowserSkin(), "Browser"},
        {srv.GetMainTbSkin(), "MainTb"},
        {srv.GetMainTbIconsSkin(), "MainTbIcons"},
        {srv.GetToolsTbSkin(), "ToolsTb"},
        {srv.GetToolsTbIconsSkin(), "ToolsTbIcons"},
        {srv.GetToolParamsTbIconsSkin(), "ToolParamsTbIcons"},
        {srv.GetLiquidColorIconsSkin(), "ToolsTbIcons_LiquidColor"},
    };
    for (const auto& e : entries)
    {
        SCOPED_TRACE(e.file);
        ASSERT_NE(e.skin, nullptr);
        // Each fixture file holds one snippet named after the file.
        EXPECT_NE(e.skin->GetSnippet(e.file), nullptr);
    }
    EXPECT_EQ(srv.GetDialogSkin(), srv.GetPicWinSkin());
}

TEST(SkinSrvTest, GetSkinKnowsOnlySkinTutor)
{
    SkinImageLoaderDouble loader;
    SkinSrv srv(GFileName(skintest::Fixture("set/").c_str()));
    EXPECT_EQ(srv.GetSkin("SkinTutor"), srv.GetTutorSkin());
    EXPECT_EQ(srv.GetSkin("skintutor"), nullptr);
    EXPECT_EQ(srv.GetSkin("Tutor"), nullptr);
    EXPECT_EQ(srv.GetSkin(""), nullptr);
}

TEST(SkinSrvTest, UndecodableIconsImageGivesAnEmptyIconsSkin)
{
    SkinImageLoaderDouble loader;
    const std::string dir = CopyOfTheSet();
    ASSERT_TRUE(testenv::WriteFile(dir + "icons.png", "\x89PNG\r\n\x1a\n"));
    ASSERT_TRUE(testenv::WriteFile(dir + "Icons.skin", "<General><SkinImage>icons.png</SkinImage></General>\n"
                                                       "<Snippets><Icons>(0,0,4,4)</Icons></Snippets>\n"));
    SkinSrv srv(GFileName(dir.c_str()));
    ASSERT_NE(srv.GetIconsSkin(), nullptr);
    EXPECT_EQ(srv.GetIconsSkin()->GetSnippet("Icons"), nullptr);
    EXPECT_NE(srv.GetTutorSkin()->GetSnippet("Tutor"), nullptr);
}

// Run under AddressSanitizer (make asan): the skins read before the failure are freed.
TEST(SkinSrvTest, MissingTutorFailsAfterTheOthersAndFreesThem)
{
    SkinImageLoaderDouble loader;
    const std::string dir = CopyOfTheSet();
    std::filesystem::remove(dir + "Tutor.skin");
    try
    {
        SkinSrv srv(GFileName(dir.c_str()));
        ADD_FAILURE() << "no exception";
    }
    catch (const GExSkinFile& ex)
    {
        EXPECT_EQ(std::string(ex.GetFileName().GetData()), dir + "Tutor.skin");
    }
    // Every other file was read: twelve entries, eleven files ("PicWin.skin" serves two).
    EXPECT_EQ(loader.loads, 11);
}
