// Virtual keys, key states, the key messages' lParam and what keys type, without windows.
#include "windows.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// Key states outlive a test, so they are reset on both sides: no test inherits a held key or a
// toggle, or leaves one behind.
class KeyboardTest : public ::testing::Test
{
  protected:
    void SetUp() override { win32::keyboard::ResetKeyStates(); }
    void TearDown() override { win32::keyboard::ResetKeyStates(); }
};

// Builds a message to hand straight to UpdateThreadKeyState, standing in for one taken from the
// queue. The window handle stays null.
MSG KeyMessage(UINT message, UINT vk, LPARAM lParam = 0)
{
    MSG msg{};
    msg.message = message;
    msg.wParam = vk;
    msg.lParam = lParam;
    return msg;
}

} // namespace

// Drives the two key tables separately: SetAsyncKeyDown changes the keyboard's state,
// UpdateThreadKeyState the calling thread's. A held key sets the top bit of the SHORT, so "less
// than 0" means down and "at least 0" means up.
TEST_F(KeyboardTest, ThreadStateFollowsTheMessagesTakenAsyncStateTheKeysNow)
{
    win32::keyboard::SetAsyncKeyDown(VK_LSHIFT, true);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_LSHIFT), 0);
    EXPECT_GE(GetAsyncKeyState(VK_RSHIFT), 0);
    // The thread has not taken the key message yet.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    win32::keyboard::UpdateThreadKeyState(KeyMessage(WM_KEYDOWN, VK_SHIFT, 0x002A0001));
    // The message names only VK_SHIFT; scan code 0x2A in bits 16 to 23 of 0x002A0001 is what marks
    // the left key as down.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_RSHIFT), 0);

    // Another thread has its own state.
    SHORT other = 0;
    // Joining before the check makes the read of other well ordered. The new thread has taken no
    // messages, so it sees Shift up while this one sees it down.
    std::thread([&] { other = GetKeyState(VK_SHIFT); }).join();
    EXPECT_GE(other, 0);

    win32::keyboard::SetAsyncKeyDown(VK_LSHIFT, false);
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
    // The keyboard already has Shift up, but the thread keeps it down until it gets the WM_KEYUP
    // below.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    win32::keyboard::UpdateThreadKeyState(KeyMessage(WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC02A0001u)));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

// VK_CONTROL has to be derived from both sides: releasing the left key while the right is held
// must not clear it.
TEST_F(KeyboardTest, GenericModifierStaysDownWhileEitherSideIs)
{
    win32::keyboard::SetAsyncKeyDown(VK_LCONTROL, true);
    win32::keyboard::SetAsyncKeyDown(VK_RCONTROL, true);
    win32::keyboard::SetAsyncKeyDown(VK_LCONTROL, false);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    win32::keyboard::SetAsyncKeyDown(VK_RCONTROL, false);
    EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0);

    // The message names the side by its extended bit (right Ctrl) or scan code (right Shift).
    win32::keyboard::UpdateThreadKeyState(KeyMessage(WM_KEYDOWN, VK_CONTROL, 0x011D0001));
    // 0x011D0001 is scan code 0x1D with bit 24 set. Left Ctrl has the same scan code without that
    // bit.
    EXPECT_LT(GetKeyState(VK_RCONTROL), 0);
    EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
    // Right Shift is not an extended key, so bit 24 is clear and only 0x36 instead of 0x2A tells
    // it from the left one.
    win32::keyboard::UpdateThreadKeyState(KeyMessage(WM_KEYDOWN, VK_SHIFT, 0x00360001));
    EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
}

// The low bit of GetKeyState is the toggle and the top bit is "down". The sequence press, repeat,
// release, press must give toggle values 1, 1, 1, 0.
TEST_F(KeyboardTest, ToggleKeysFlipOnPressOnly)
{
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    win32::keyboard::UpdateThreadKeyState(KeyMessage(WM_KEYDOWN, VK_CAPITAL, 0x003A0001));
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    // An auto-repeat of a held key does not flip it again.
    win32::keyboard::UpdateThreadKeyState(KeyMessage(WM_KEYDOWN, VK_CAPITAL, 0x403A0001));
    // 0x403A0001 has bit 30 set, meaning the key was already down before the message; that is how
    // a repeat differs from a fresh press.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    win32::keyboard::UpdateThreadKeyState(KeyMessage(WM_KEYUP, VK_CAPITAL, static_cast<LPARAM>(0xC03A0001u)));
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_GE(GetKeyState(VK_CAPITAL), 0);
    win32::keyboard::UpdateThreadKeyState(KeyMessage(WM_KEYDOWN, VK_CAPITAL, 0x003A0001));
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);

    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    // Caps Lock is held after its second press and toggled off, so only the top bit is set; with
    // the toggle on it would be 0x81.
    EXPECT_EQ(keys[VK_CAPITAL], 0x80);
    keys['Q'] = 0x80;
    ASSERT_TRUE(SetKeyboardState(keys));
    EXPECT_LT(GetKeyState('Q'), 0);
    EXPECT_FALSE(GetKeyboardState(nullptr));
}

// Mouse messages bring the button and modifier flags in wParam, so the thread's state for Ctrl and
// Shift can change without a key message.
TEST_F(KeyboardTest, MouseMessagesCarryButtonAndModifierStates)
{
    MSG down{};
    down.message = WM_LBUTTONDOWN;
    down.wParam = MK_LBUTTON | MK_CONTROL;
    win32::keyboard::UpdateThreadKeyState(down);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    MSG up{};
    up.message = WM_LBUTTONUP;
    // No flags at all: the missing MK_CONTROL releases Ctrl although no WM_KEYUP came.
    up.wParam = 0;
    win32::keyboard::UpdateThreadKeyState(up);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);

    // Non-client messages carry a hit code, not key states: only their button counts.
    down.wParam = MK_LBUTTON | MK_SHIFT;
    win32::keyboard::UpdateThreadKeyState(down);
    MSG nc{};
    nc.message = WM_NCRBUTTONDOWN;
    nc.wParam = HTCAPTION; // 2, which as key states would clear Shift and set the right button
    win32::keyboard::UpdateThreadKeyState(nc);
    EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
}

// The key is up again by the first call, so the top bit is clear and only the low bit reports the
// press. Reading it clears it, hence 0 the second time.
TEST_F(KeyboardTest, AsyncStateReportsAPressSinceTheLastCall)
{
    win32::keyboard::SetAsyncKeyDown('K', true);
    win32::keyboard::SetAsyncKeyDown('K', false);
    EXPECT_EQ(GetAsyncKeyState('K'), 1);
    EXPECT_EQ(GetAsyncKeyState('K'), 0);
}

TEST_F(KeyboardTest, KeyLParamBits)
{
    // Bits 0 to 15 hold the repeat count, 16 to 23 the scan code, 24 extended, 29 Alt, 30 was
    // down, 31 released. For the release of 'A': 1 + (0x1E << 16) = 0x001E0001, and bits 30 and 31
    // add 0xC0000000, giving 0xC01E0001.
    struct Case
    {
        UINT repeat, scan;
        bool extended, alt, wasDown, up;
        DWORD expected;
    } cases[] = {
        {1, 0x1E, false, false, false, false, 0x001E0001u}, // 'A' pressed
        {1, 0x1E, false, false, true, false, 0x401E0001u},  // auto-repeat
        {1, 0x1E, false, false, true, true, 0xC01E0001u},   // released
        {1, 0x4B, true, false, false, false, 0x014B0001u},  // left arrow, extended
        {1, 0x21, false, true, false, false, 0x20210001u},  // Alt+F
        {3, 0x1E, false, false, true, false, 0x401E0003u},  // three presses in one message
    };
    for (const Case& c : cases)
    {
        const LPARAM l = win32::keyboard::MakeKeyLParam(c.repeat, c.scan, c.extended, c.alt, c.wasDown, c.up);
        EXPECT_EQ(static_cast<DWORD>(l), c.expected) << std::hex << c.expected;
        // Matters for the release case, where bit 31 is set: the value must be widened as
        // unsigned. The check relies on LPARAM being wider than 32 bits.
        EXPECT_GE(l, 0); // not sign-extended
    }
}

// VK_DIVIDE and VK_OEM_2 share scan code 0x35, so the extended flag is needed to tell them apart.
TEST_F(KeyboardTest, ScanCodesAndVirtualKeysOfTheUsLayout)
{
    struct Case
    {
        UINT vk, scan;
        bool extended;
    } cases[] = {
        {'A', 0x1E, false},        {'1', 0x02, false},       {VK_RETURN, 0x1C, false},
        {VK_ESCAPE, 0x01, false},  {VK_LEFT, 0x4B, true},    {VK_DELETE, 0x53, true},
        {VK_RCONTROL, 0x1D, true}, {VK_RSHIFT, 0x36, false}, {VK_DIVIDE, 0x35, true},
        {VK_NUMPAD7, 0x47, false}, {VK_F12, 0x58, false},    {VK_OEM_2, 0x35, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(win32::keyboard::ScanCodeOf(c.vk), c.scan) << c.vk;
        EXPECT_EQ(win32::keyboard::IsExtendedKey(c.vk), c.extended) << c.vk;
        // The mapping yields the bare scan code, with no mark for extended keys: VK_LEFT gives
        // 0x4B.
        EXPECT_EQ(MapVirtualKeyA(c.vk, MAPVK_VK_TO_VSC), c.scan) << c.vk;
    }
    EXPECT_EQ(MapVirtualKeyA(0x1E, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));
    // The plain mapping folds both sides into VK_SHIFT; the _EX one below keeps left and right
    // distinct.
    EXPECT_EQ(MapVirtualKeyA(0x2A, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_SHIFT));
    EXPECT_EQ(MapVirtualKeyA(0x2A, MAPVK_VSC_TO_VK_EX), static_cast<UINT>(VK_LSHIFT));
    EXPECT_EQ(MapVirtualKeyA(0x36, MAPVK_VSC_TO_VK_EX), static_cast<UINT>(VK_RSHIFT));
    EXPECT_EQ(MapVirtualKeyA('Q', MAPVK_VK_TO_CHAR), static_cast<UINT>('Q'));
    EXPECT_EQ(MapVirtualKeyA(VK_OEM_4, MAPVK_VK_TO_CHAR), static_cast<UINT>('['));
    // Zero is the answer for a key with no character, and for a virtual key with no scan code.
    EXPECT_EQ(MapVirtualKeyA(VK_F1, MAPVK_VK_TO_CHAR), 0u);
    EXPECT_EQ(MapVirtualKeyA(0xFF, MAPVK_VK_TO_VSC), 0u);
}

// Ctrl with a letter types the letter's code minus 0x40: 'A' (0x41) gives 0x01 and 'Z' (0x5A)
// gives 0x1A. '[' (0x5B) follows the same rule and gives 0x1B, the same character as Escape. The
// digit and decimal keys of the number pad depend on Num Lock, while VK_MULTIPLY types without it.
TEST_F(KeyboardTest, WhatKeysTypeInTheUsLayout)
{
    struct Case
    {
        UINT vk;
        bool shift, control, alt, caps, num;
        const char* text;
    } cases[] = {
        {'A', false, false, false, false, false, "a"},
        {'A', true, false, false, false, false, "A"},
        {'A', false, false, false, true, false, "A"},
        {'A', true, false, false, true, false, "a"}, // Shift undoes Caps Lock
        {'A', false, true, false, false, false, "\x01"},
        {'Z', false, true, false, false, false, "\x1a"},
        {'F', false, false, true, false, false, "f"}, // Alt+F types f (WM_SYSCHAR)
        {'F', false, true, true, false, false, ""},   // AltGr types nothing here
        {'2', false, false, false, false, false, "2"},
        {'2', true, false, false, false, false, "@"},
        {'0', true, false, false, false, false, ")"},
        {'2', false, true, false, false, false, ""},
        {VK_OEM_1, true, false, false, false, false, ":"},
        {VK_OEM_7, false, false, false, false, false, "'"},
        {VK_OEM_4, false, true, false, false, false, "\x1b"},
        {VK_SPACE, false, false, false, false, false, " "},
        {VK_RETURN, false, false, false, false, false, "\r"},
        {VK_RETURN, false, true, false, false, false, "\n"},
        {VK_BACK, false, false, false, false, false, "\b"},
        {VK_BACK, false, true, false, false, false, "\x7f"},
        {VK_ESCAPE, false, false, false, false, false, "\x1b"},
        {VK_TAB, false, false, false, false, false, "\t"},
        {VK_NUMPAD5, false, false, false, false, true, "5"},
        {VK_DECIMAL, false, false, false, false, true, "."},
        {VK_DECIMAL, false, false, false, false, false, ""},
        {VK_MULTIPLY, false, false, false, false, false, "*"},
        {VK_F5, false, false, false, false, false, ""},
        {VK_LEFT, false, false, false, false, false, ""},
        {VK_SHIFT, true, false, false, false, false, ""},
    };
    // An empty text means the key types nothing.
    for (const Case& c : cases)
        EXPECT_EQ(win32::keyboard::CharsForKey(c.vk, c.shift, c.control, c.alt, c.caps, c.num), c.text)
            << "vk " << c.vk << " shift " << c.shift << " ctrl " << c.control << " alt " << c.alt;
}
