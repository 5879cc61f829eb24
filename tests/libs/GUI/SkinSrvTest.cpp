// The skin service over a small fixture set of the thirteen skin files.
#include "SkinSrv.h"
#include "GExSkinFile.h"
#include "LoadSkin.h"
#include "SkinFixtures.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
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
    // "PicWin.skin" is read once for two entries; the tutor, browser and liquid-colour icon skins
    // are decoded when first asked for.
    EXPECT_EQ(loader.loads, 9);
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
    EXPECT_EQ(loader.loads, 12);
    // Asked again, the same skins without decoding again.
    EXPECT_EQ(srv.GetTutorSkin(), entries[5].skin);
    EXPECT_EQ(srv.GetBrowserSkin(), entries[6].skin);
    EXPECT_EQ(srv.GetLiquidColorIconsSkin(), entries[12].skin);
    EXPECT_EQ(loader.loads, 12);
    EXPECT_EQ(srv.GetDialogSkin(), srv.GetPicWinSkin());
}

// The skins decoded on first use are the skins read whole at once, piece for piece.
TEST(SkinSrvTest, SkinsDecodedWhenAskedForHoldTheSamePixels)
{
    SkinImageLoaderDouble loader;
    const std::string dir = skintest::Fixture("set/");
    SkinSrv srv(GFileName(dir.c_str()));
    const struct
    {
        GSkin* (SkinSrv::*get)() const;
        const char* file;
    } cases[] = {
        {&SkinSrv::GetTutorSkin, "Tutor"},
        {&SkinSrv::GetBrowserSkin, "Browser"},
        {&SkinSrv::GetLiquidColorIconsSkin, "ToolsTbIcons_LiquidColor"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::unique_ptr<GSkin> whole(LoadSkin((dir + c.file + ".skin").c_str()));
        GSkin* deferred = (srv.*c.get)();
        ASSERT_NE(deferred, nullptr);
        GBitmap* expected = whole->GetSnippet(c.file);
        GBitmap* actual = deferred->GetSnippet(c.file);
        ASSERT_NE(expected, nullptr);
        ASSERT_NE(actual, nullptr);
        ASSERT_EQ(actual->GetWidth(), expected->GetWidth());
        ASSERT_EQ(actual->GetHeight(), expected->GetHeight());
        EXPECT_EQ(std::memcmp(actual->GetPixels(), expected->GetPixels(),
                              size_t(expected->GetWidth()) * expected->GetHeight() * 4),
                  0);
    }
}

// A broken image named by a skin decoded later is still found at start.
TEST(SkinSrvTest, MissingBrowserImageFailsAtStart)
{
    SkinImageLoaderDouble loader;
    const std::string dir = CopyOfTheSet();
    ASSERT_TRUE(
        testenv::WriteFile(dir + "Browser.skin", "<General><SkinImage>nowhere.jpg</SkinImage></General>\n"));
    try
    {
        SkinSrv srv(GFileName(dir.c_str()));
        ADD_FAILURE() << "no exception";
    }
    catch (const GExSkinFile& ex)
    {
        EXPECT_EQ(std::string(ex.GetFileName().GetData()), dir + "nowhere.jpg");
    }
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
    // Every file before it was read; of those, the browser and liquid-colour icon images wait
    // to be asked for: nine decoded ("PicWin.skin" serves two entries).
    EXPECT_EQ(loader.loads, 9);
}
