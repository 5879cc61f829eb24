// The skin colours of "General.skin": each read from its path with its built-in default, and a
// missing or broken file giving every default.
#include "SkinColors.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace
{

// Ties a colour's index to its element name under Colors and to the packed value expected when the
// file supplies none. The key also labels failures, so a failing loop names the colour.
struct SkinRow
{
    SkinColor index;
    const char* key;
    uint32_t def;
};

// The loops below cover just the colours listed here, so a new colour needs a row to be checked.
// Row order is free: EveryRowIsReadFromItsPath derives its values from the position in this table,
// not from the enum value.
const SkinRow kSkinRows[] = {
    {kDialogBgColor, "DialogBg", 0x00EEECEB},
    {kMainTbBgColor, "MainTbBg", 0x00EEECEB},
    {kPicFrameOutsideColor, "PicFrameOutside", 0x00C0C0C0},
    {kPicFramePanelColor, "PicFramePanel", 0x00D3CFCD},
    {kFxBrowserBgColor, "FxBrowserBg", 0x00E0DBDA},
    {kToolParamsTbBgColor, "ToolParamsTbBg", 0x00EBEDF3},
    {kMenuBtnBgNormalColor, "MenuBtnBgNormal", 0x00D0D0D0},
    {kMenuBtnBgMouseOverColor, "MenuBtnBgMouseOver", 0x00E0E0E0},
    {kMenuBtnBgClickedColor, "MenuBtnBgClicked", 0x00F0F0F0},
    {kMenuBtnBorderColor, "MenuBtnBorder", 0x00000000},
    {kMenuBtnTextColor, "MenuBtnText", 0x00000000},
};

class SkinColorsTest : public ::testing::Test
{
  protected:
    void SetUp() override { m_skins = testenv::MakeScratchDir("skins"); }

    void WriteSkin(const std::string& text)
    {
        // The file name is appended directly, so m_skins has to end in a separator. A failing
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(testenv::WriteFile(m_skins + "General.skin", text));
    }

    // Reads into a record whose colours start as a value no row uses.
    SkinColors Read()
    {
        SkinColors c;
        // Two defaults, MenuBtnBorder and MenuBtnText, are 0, which is also what a fresh record
        // holds. Without this fill a Read that skipped them would go unnoticed.
        for (const SkinRow& row : kSkinRows)
            c[row.index].SetARGB(0x12345678);
        c.Read(GFileName(m_skins.c_str()));
        return c;
    }

    std::string m_skins;
};

} // namespace

TEST(SkinColorsStart, EveryColourIsBlackWithoutAlphaUntilRead)
{
    // Constructed directly, because the fixture's Read() would overwrite the starting values.
    const SkinColors c;
    for (int i = 0; i < kSkinColorCount; ++i)
    {
        EXPECT_EQ(c[static_cast<SkinColor>(i)].GetARGB(), 0u) << i;
        // A channel holds more than eight bits (the last test shifts by 8 to get the byte), so the
        // raw alpha is checked besides the packed value.
        EXPECT_EQ(c[static_cast<SkinColor>(i)].alpha, 0) << i;
    }
}

TEST_F(SkinColorsTest, MissingGeneralSkinGivesTheDefaults)
{
    const SkinColors c = Read();
    for (const SkinRow& row : kSkinRows)
        EXPECT_EQ(c[row.index].GetARGB(), row.def) << row.key;
}

TEST_F(SkinColorsTest, BrokenGeneralSkinGivesTheDefaults)
{
    // The MenuBtnText element is closed by the wrong tag. DialogBg before it is well formed, yet
    // its default 0x00EEECEB is expected rather than 1: a broken file counts for nothing, even the
    // part ahead of the error.
    WriteSkin("<Colors>\n<DialogBg>1</DialogBg>\n<MenuBtnText>2</Menu>\n</Colors>\n");
    const SkinColors c = Read();
    for (const SkinRow& row : kSkinRows)
        EXPECT_EQ(c[row.index].GetARGB(), row.def) << row.key;
}

TEST_F(SkinColorsTest, EveryRowIsReadFromItsPath)
{
    // Row i gets the value i + 1 in its own key.
    std::string text = "<General><SkinImage>none</SkinImage></General>\n<Colors>\n";
    // Distinct values reveal two swapped paths: DialogBg gets 1, MainTbBg 2, and so on to 11 for
    // MenuBtnText.
    for (size_t i = 0; i < std::size(kSkinRows); ++i)
        text += std::string("  <") + kSkinRows[i].key + ">" + std::to_string(i + 1) + "</" +
                kSkinRows[i].key + ">\n";
    WriteSkin(text + "</Colors>\n");
    const SkinColors c = Read();
    for (size_t i = 0; i < std::size(kSkinRows); ++i)
        EXPECT_EQ(c[kSkinRows[i].index].GetARGB(), i + 1) << kSkinRows[i].key;
}

TEST_F(SkinColorsTest, ColoursArePackedArgbAndMissingRowsKeepTheirDefaults)
{
    // One value is decimal and one hexadecimal, so both notations must be understood. 16711680 is
    // 0xFF0000, pure red with alpha 0.
    WriteSkin("<Colors>\n"
              "  <MenuBtnText>16711680</MenuBtnText>\n"
              "  <MenuBtnBorder>0x80112233</MenuBtnBorder>\n"
              "</Colors>\n");
    const SkinColors c = Read();
    const GColor& text = c[kMenuBtnTextColor];
    EXPECT_EQ(text.red >> 8, 0xFF); // red
    EXPECT_EQ(text.green >> 8, 0);
    EXPECT_EQ(text.blue >> 8, 0);
    EXPECT_EQ(text.alpha >> 8, 0);
    const GColor& border = c[kMenuBtnBorderColor];
    EXPECT_EQ(border.alpha >> 8, 0x80); // a set alpha byte is kept
    EXPECT_EQ(border.red >> 8, 0x11);
    EXPECT_EQ(border.green >> 8, 0x22);
    EXPECT_EQ(border.blue >> 8, 0x33);
    for (const SkinRow& row : kSkinRows)
    {
        if (row.index == kMenuBtnTextColor || row.index == kMenuBtnBorderColor)
            continue;
        EXPECT_EQ(c[row.index].GetARGB(), row.def) << row.key;
    }
}
