/*
 * Checks the conversions between a key with its shift state, the packed shortcut code and the text
 * shown for it. One table drives all four functions in both directions, a second feeds the parser
 * loose or broken texts, and a sweep over the key codes proves that each text produced reads back
 * to the same code. Zero stands for "no shortcut" throughout, and its text is empty.
 */
#include "ShortCut.h"

#include "keyboard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(ShortCutTest, CodesAndTexts)
{
    struct Case
    {
        uint16_t key;
        TShiftState shift;
        TShortCut code;
        const char* text;
    };
    // The low byte is the key and the high bits are the modifiers: Shift 0x2000, Ctrl 0x4000, Alt
    // 0x8000. Ctrl+Shift+S is 0x4000 + 0x2000 + 0x53 = 0x6053.
    const Case cases[] = {
        {'S', {ssCtrl, ssShift}, 0x6053, "Ctrl+Shift+S"},
        {'S', {ssShift, ssCtrl}, 0x6053, "Ctrl+Shift+S"},
        {'O', {ssCtrl}, 0x404F, "Ctrl+O"},
        {VK_DELETE, {}, 0x002E, "Del"},
        {VK_INSERT, {ssShift}, 0x202D, "Shift+Ins"},
        {VK_RETURN, {ssAlt}, 0x800D, "Alt+Enter"},
        {VK_ESCAPE, {}, 0x001B, "Esc"},
        {VK_F1, {}, 0x0070, "F1"},
        {VK_F12, {ssCtrl, ssAlt}, 0xC07B, "Ctrl+Alt+F12"},
        {VK_LEFT, {ssCtrl, ssShift, ssAlt}, 0xE025, "Ctrl+Shift+Alt+Left"},
        {VK_ADD, {}, 0x006B, "Num +"},
        {VK_SUBTRACT, {ssCtrl}, 0x406D, "Ctrl+Num -"},
        {VK_PRIOR, {}, 0x0021, "PgUp"},
        {VK_NEXT, {}, 0x0022, "PgDn"},
        {VK_BACK, {ssAlt}, 0x8008, "Alt+BkSp"},
        {VK_TAB, {ssCtrl}, 0x4009, "Ctrl+Tab"},
        {'0', {ssCtrl}, 0x4030, "Ctrl+0"},
        {VK_SPACE, {}, 0x0020, "Space"},
        // Mouse and double-click flags are no part of a shortcut.
        {'A', {ssLeft, ssDouble, ssRight, ssMiddle}, 0x0041, "A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortCut(c.key, c.shift), c.code);
        EXPECT_STREQ(ShortCutToText(c.code).c_str(), c.text);
        EXPECT_EQ(TextToShortCut(c.text), c.code);
        uint16_t key = 0;
        // Starts with a flag no shortcut carries, so the last check shows that ShortCutToKey
        // replaces the set instead of adding to it.
        TShiftState shift{ssLeft};
        ShortCutToKey(c.code, key, shift);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(shift.Contains(ssShift), c.shift.Contains(ssShift));
        EXPECT_EQ(shift.Contains(ssCtrl), c.shift.Contains(ssCtrl));
        EXPECT_EQ(shift.Contains(ssAlt), c.shift.Contains(ssAlt));
        EXPECT_FALSE(shift.Contains(ssLeft));
    }
}

TEST(ShortCutTest, TextsAreReadInAnyOrderAndCase)
{
    // A text with an unknown key, a modifier without a key or trailing letters gives 0 as a whole,
    // not just its readable part.
    const std::map<std::string, TShortCut> cases = {
        {"shift+ctrl+s", 0x6053},
        {"ALT+SHIFT+CTRL+DEL", 0xE02E},
        {"ctrl+f5", 0x4074},
        {"Ctrl+Num +", 0x406B},
        {"", 0},
        {"Ctrl+", 0},
        {"Ctrl+Nothing", 0},
        {"F25", 0},
        {"Shift", 0},
        {"Ctrl+SS", 0},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(TextToShortCut(text.c_str()), code) << text;
}

TEST(ShortCutTest, EveryNamedKeyRoundTrips)
{
    // Each named key counts twice, bare and with Ctrl+Alt, hence the factor 2 in the bound: 2 * 96
    // = 192.
    int named = 0;
    for (unsigned key = 1; key <= 0xFF; ++key)
    {
        for (TShortCut modifiers : {TShortCut(0), TShortCut(scCtrl | scAlt)})
        {
            TShortCut code = TShortCut(key | modifiers);
            AnsiString text = ShortCutToText(code);
            // Codes without a name have no text to read back, so they are skipped.
            if (text.IsEmpty())
                continue;
            ++named;
            EXPECT_EQ(TextToShortCut(text), code) << text.c_str();
        }
    }
    // Letters, digits, F keys, the named keys and the punctuation of the keyboard at least.
    EXPECT_GT(named, 2 * (26 + 10 + 24 + 36));
    EXPECT_STREQ(ShortCutToText(0).c_str(), "");
    // A modifier key can't be the key of a shortcut, so it yields no text.
    EXPECT_STREQ(ShortCutToText(scCtrl | VK_SHIFT).c_str(), "");
    // The key must fit the low byte; 0x100 would spill into the bits above it.
    EXPECT_EQ(ShortCut(0x100, {ssCtrl}), 0);
}
