/*
 * Checks the pure conversions behind the X11 input and file-drop code: keysyms and keycodes to
 * Windows key data, keysyms to UTF-8 text, and file paths to and from a URI list. No X server is
 * needed, only the keysym constants. The key tests run through tables of input and expected
 * result, while the list tests feed in whole strings and compare the paths that remain, in order.
 */
#include "KeyMap.h"
#include "UriList.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace display;

// Three inputs decide the result. Letters, digits and punctuation go by the base keysym, so
// Shift+0 (parenright) is still '0'. The keypad goes by the effective one: KP_Home with KP_7 is
// 0x67, with KP_Home 0x24. The keycode is the last resort for symbols with no US key: udiaeresis
// on keycode 34 gives 0xDB, the same as bracketleft there.
TEST(KeyMap, KeysymsToVirtualKeys)
{
    // base is the keysym of the key without modifiers, effective the one with Shift or Num Lock
    // applied.
    struct Case
    {
        unsigned long base;
        unsigned long effective;
        unsigned keycode;
        uint32_t vk;
        bool extended;
    };
    // The extended flag tells apart keys that share a code: Delete and the keypad's Delete are
    // both 0x2E, Return and keypad Enter both 0x0D. F24 has keycode 0 to show that a known keysym
    // is enough by itself; eacute with keycode 0 has nothing to fall back on and gives 0.
    const Case cases[] = {
        {XK_a, XK_A, 38, 'A', false},
        {XK_z, XK_z, 52, 'Z', false},
        {XK_0, XK_parenright, 19, '0', false},
        {XK_9, XK_9, 18, '9', false},
        {XK_F1, XK_F1, 67, 0x70, false},
        {XK_F12, XK_F12, 96, 0x7B, false},
        {XK_F24, XK_F24, 0, 0x87, false},
        {XK_Left, XK_Left, 113, 0x25, true},
        {XK_Up, XK_Up, 111, 0x26, true},
        {XK_Right, XK_Right, 114, 0x27, true},
        {XK_Down, XK_Down, 116, 0x28, true},
        {XK_Home, XK_Home, 110, 0x24, true},
        {XK_End, XK_End, 115, 0x23, true},
        {XK_Prior, XK_Prior, 112, 0x21, true},
        {XK_Next, XK_Next, 117, 0x22, true},
        {XK_Insert, XK_Insert, 118, 0x2D, true},
        {XK_Delete, XK_Delete, 119, 0x2E, true},
        {XK_BackSpace, XK_BackSpace, 22, 0x08, false},
        {XK_Tab, XK_ISO_Left_Tab, 23, 0x09, false},
        {XK_Return, XK_Return, 36, 0x0D, false},
        {XK_Escape, XK_Escape, 9, 0x1B, false},
        {XK_space, XK_space, 65, 0x20, false},
        {XK_Shift_L, XK_Shift_L, 50, 0xA0, false},
        {XK_Shift_R, XK_Shift_R, 62, 0xA1, false},
        {XK_Control_L, XK_Control_L, 37, 0xA2, false},
        {XK_Control_R, XK_Control_R, 105, 0xA3, true},
        {XK_Alt_L, XK_Alt_L, 64, 0xA4, false},
        {XK_Alt_R, XK_Alt_R, 108, 0xA5, true},
        {XK_ISO_Level3_Shift, XK_ISO_Level3_Shift, 108, 0xA5, true},
        // The keypad: Num Lock on gives digits, off gives movement (not extended).
        {XK_KP_Home, XK_KP_7, 79, 0x67, false},
        {XK_KP_Home, XK_KP_Home, 79, 0x24, false},
        {XK_KP_Insert, XK_KP_0, 90, 0x60, false},
        {XK_KP_Delete, XK_KP_Decimal, 91, 0x6E, false},
        {XK_KP_Delete, XK_KP_Delete, 91, 0x2E, false},
        {XK_KP_Enter, XK_KP_Enter, 104, 0x0D, true},
        {XK_KP_Divide, XK_KP_Divide, 106, 0x6F, true},
        {XK_KP_Multiply, XK_KP_Multiply, 63, 0x6A, false},
        {XK_KP_Subtract, XK_KP_Subtract, 82, 0x6D, false},
        {XK_KP_Add, XK_KP_Add, 86, 0x6B, false},
        {XK_Num_Lock, XK_Num_Lock, 77, 0x90, true},
        // US punctuation.
        {XK_semicolon, XK_colon, 47, 0xBA, false},
        {XK_equal, XK_plus, 21, 0xBB, false},
        {XK_comma, XK_comma, 59, 0xBC, false},
        {XK_minus, XK_underscore, 20, 0xBD, false},
        {XK_period, XK_period, 60, 0xBE, false},
        {XK_slash, XK_question, 61, 0xBF, false},
        {XK_grave, XK_asciitilde, 49, 0xC0, false},
        {XK_bracketleft, XK_bracketleft, 34, 0xDB, false},
        {XK_backslash, XK_bar, 51, 0xDC, false},
        {XK_bracketright, XK_bracketright, 35, 0xDD, false},
        {XK_apostrophe, XK_quotedbl, 48, 0xDE, false},
        // Symbols of other layouts fall back on the key's US position.
        {XK_udiaeresis, XK_udiaeresis, 34, 0xDB, false},
        {XK_odiaeresis, XK_odiaeresis, 47, 0xBA, false},
        {XK_less, XK_less, 94, 0xBC, false},
        {XK_dead_circumflex, XK_dead_circumflex, 49, 0xC0, false},
        // Nothing known.
        {XK_eacute, XK_eacute, 0, 0, false},
        {0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so the row passes only if the function
        // writes the flag, also when it returns 0.
        bool extended = !c.extended;
        EXPECT_EQ(VkFromKeysym(c.base, c.effective, c.keycode, extended), c.vk) << std::hex << c.base;
        EXPECT_EQ(extended, c.extended) << std::hex << c.base;
    }
}

TEST(KeyMap, KeycodesToScanCodesWithTheExtendedFlag)
{
    // X keycodes as an evdev keyboard sends them (evdev + 8).
    struct Case
    {
        const char* key;
        unsigned keycode;
        uint32_t scan;
        bool extended;
    };
    // In the main block the scan code is the keycode less 8: A is 38 - 8 = 30 = 0x1E, F12 is 96 -
    // 8 = 0x58. Others need an entry of their own, such as Home (110 to 0x47) or F13 (191 to
    // 0x64). Num Lock and Pause share 0x45, and Num Lock is the one with the flag. Keycode 3 lies
    // under the offset, where an unsigned subtraction would wrap, and must give 0.
    const Case cases[] = {
        {"Escape", 9, 0x01, false},       {"1", 10, 0x02, false},
        {"Backspace", 22, 0x0E, false},   {"Tab", 23, 0x0F, false},
        {"A", 38, 0x1E, false},           {"Return", 36, 0x1C, false},
        {"left Ctrl", 37, 0x1D, false},   {"left Shift", 50, 0x2A, false},
        {"right Shift", 62, 0x36, false}, {"left Alt", 64, 0x38, false},
        {"Space", 65, 0x39, false},       {"F1", 67, 0x3B, false},
        {"F10", 76, 0x44, false},         {"F11", 95, 0x57, false},
        {"F12", 96, 0x58, false},         {"Num Lock", 77, 0x45, true},
        {"Scroll Lock", 78, 0x46, false}, {"keypad 7", 79, 0x47, false},
        {"keypad *", 63, 0x37, false},    {"keypad 0", 90, 0x52, false},
        {"keypad .", 91, 0x53, false},    {"keypad Enter", 104, 0x1C, true},
        {"right Ctrl", 105, 0x1D, true},  {"keypad /", 106, 0x35, true},
        {"Print", 107, 0x37, true},       {"right Alt", 108, 0x38, true},
        {"Home", 110, 0x47, true},        {"Up", 111, 0x48, true},
        {"Page Up", 112, 0x49, true},     {"Left", 113, 0x4B, true},
        {"Right", 114, 0x4D, true},       {"End", 115, 0x4F, true},
        {"Down", 116, 0x50, true},        {"Page Down", 117, 0x51, true},
        {"Insert", 118, 0x52, true},      {"Delete", 119, 0x53, true},
        {"Pause", 127, 0x45, false},      {"left Windows", 133, 0x5B, true},
        {"Menu", 135, 0x5D, true},        {"< > (ISO)", 94, 0x56, false},
        {"F13", 191, 0x64, false},        {"F24", 202, 0x76, false},
        {"no key", 3, 0, false},          {"unknown", 255, 0, false},
    };
    for (const Case& c : cases)
    {
        // Inverted for the same reason as in the table of virtual keys: an untouched flag must
        // fail the row.
        bool extended = !c.extended;
        EXPECT_EQ(ScanFromKeycode(c.keycode, extended), c.scan) << c.key;
        EXPECT_EQ(extended, c.extended) << c.key;
    }
}

TEST(KeyMap, KeysymText)
{
    struct Case
    {
        unsigned long keysym;
        const char* text;
    };
    // Latin-1 keysyms equal their code point: eacute is 0xE9, in UTF-8 C3 A9. Above that, a keysym
    // is 0x01000000 plus the code point, so 0x010020AC is U+20AC in three bytes and 0x0101F600 is
    // U+1F600 in four. BackSpace, Tab, Return and Escape give their control character, but Delete
    // gives no text, like the arrows and function keys.
    const Case cases[] = {
        {XK_a, "a"},
        {XK_A, "A"},
        {XK_space, " "},
        {XK_asciitilde, "~"},
        {XK_eacute, "\xC3\xA9"},
        {XK_ydiaeresis, "\xC3\xBF"},
        {XK_nobreakspace, "\xC2\xA0"},
        {0x010020AC, "\xE2\x82\xAC"}, // the euro sign as a Unicode keysym
        {0x0101F600, "\xF0\x9F\x98\x80"},
        {0x0100D800, ""}, // a lone surrogate is no character
        {XK_BackSpace, "\b"},
        {XK_Tab, "\t"},
        {XK_ISO_Left_Tab, "\t"},
        {XK_Return, "\r"},
        {XK_KP_Enter, "\r"},
        {XK_Escape, "\x1B"},
        {XK_KP_5, "5"},
        {XK_KP_Decimal, "."},
        {XK_KP_Divide, "/"},
        {XK_F1, ""},
        {XK_Shift_L, ""},
        {XK_Delete, ""},
        {XK_Left, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeysymText(c.keysym), c.text) << std::hex << c.keysym;
}

TEST(UriList, FilesFromUriList)
{
    // A file URI counts with no host, with localhost or with the host name passed in. The scheme
    // may be in capitals and have a single slash, a bare line feed ends a line too, and the last
    // line needs no ending. A cut-off escape (%2) or an escaped zero byte drops its own line only.
    std::string list = "# a comment\r\n"
                       "file:///home/u/a%20b.png\r\n"
                       "file://localhost/tmp/x\r\n"
                       "file://thishost/srv/y\r\n"
                       "file://otherhost/srv/z\r\n"
                       "FILE:/plain\n"
                       "http://example.org/f.jpg\r\n"
                       "file:///bad%2\r\n"
                       "file:///nul%00here\r\n"
                       "file:///%C3%BC%e2%82%ac\r\n"
                       "file://nohostpath\r\n"
                       "file:///last";
    std::vector<std::string> files = FilesFromUriList(list, "thishost");
    // Six of the eleven URIs remain, in the order of the list. Hex digits in escapes are read in
    // either case: %C3%BC and %e2%82%ac both decode.
    EXPECT_EQ(files, (std::vector<std::string>{"/home/u/a b.png", "/tmp/x", "/srv/y", "/plain",
                                               "/\xC3\xBC\xE2\x82\xAC", "/last"}));
    EXPECT_TRUE(FilesFromUriList("").empty());
    // Blank lines and text without a scheme are skipped, not reported as errors.
    EXPECT_TRUE(FilesFromUriList("\r\n\r\n%%%").empty());
}

// The s suffix on the list is needed: a std::string made from the plain literal would end at the
// raw zero byte, and the two lines after it would never be tested.
TEST(UriList, PathsHoldingAZeroByteAreLeftOut)
{
    using namespace std::string_literals;
    // Escaped or raw: either would cut the path short in every file function it reaches.
    const std::string list = "file:///raw\0zero\r\nfile:///escaped%00zero\r\nfile:///kept\r\n"s;
    EXPECT_EQ(FilesFromUriList(list), std::vector<std::string>{"/kept"});
}

TEST(UriList, RoundTrip)
{
    // The percent sign has to be escaped as well: left raw, "%e." would be read back as a broken
    // escape and the path lost. The relative path has no file URI and is left out when the list is
    // written.
    std::vector<std::string> files = {"/a b/c#d%e.png", "/\xC3\xBC/x", "relative/left/out", "/plain"};
    std::string list = UriListFromFiles(files);
    // A raw space or # must not appear anywhere in the list, since in a URI the # would start a
    // fragment and cut the path.
    EXPECT_EQ(list.find(' '), std::string::npos);
    EXPECT_EQ(list.find('#'), std::string::npos);
    // Equal to the input less the relative path, so writing and reading undo each other for
    // absolute paths with spaces, signs and UTF-8.
    EXPECT_EQ(FilesFromUriList(list), (std::vector<std::string>{"/a b/c#d%e.png", "/\xC3\xBC/x", "/plain"}));
}
