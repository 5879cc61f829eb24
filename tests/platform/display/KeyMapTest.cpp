#include "KeyMap.h"
#include "UriList.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace display;

TEST(KeyMap, KeysymsToVirtualKeys)
{
    struct Case
    {
        unsigned long base;
        unsigned long effective;
        unsigned keycode;
        uint32_t vk;
        bool extended;
    };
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
        bool extended = !c.extended;
        EXPECT_EQ(VkFromKeysym(c.base, c.effective, c.keycode, extended), c.vk) << std::hex << c.base;
        EXPECT_EQ(extended, c.extended) << std::hex << c.base;
    }
}

TEST(KeyMap, KeysymText)
{
    struct Case
    {
        unsigned long keysym;
        const char* text;
    };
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
    EXPECT_EQ(files, (std::vector<std::string>{"/home/u/a b.png", "/tmp/x", "/srv/y", "/plain",
                                               "/\xC3\xBC\xE2\x82\xAC", "/last"}));
    EXPECT_TRUE(FilesFromUriList("").empty());
    EXPECT_TRUE(FilesFromUriList("\r\n\r\n%%%").empty());
}

TEST(UriList, RoundTrip)
{
    std::vector<std::string> files = {"/a b/c#d%e.png", "/\xC3\xBC/x", "relative/left/out", "/plain"};
    std::string list = UriListFromFiles(files);
    EXPECT_EQ(list.find(' '), std::string::npos);
    EXPECT_EQ(list.find('#'), std::string::npos);
    EXPECT_EQ(FilesFromUriList(list), (std::vector<std::string>{"/a b/c#d%e.png", "/\xC3\xBC/x", "/plain"}));
}
