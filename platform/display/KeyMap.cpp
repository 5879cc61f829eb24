/*
 * Turns X key symbols and keycodes into virtual-key codes, set 1 scan codes and UTF-8 text. The
 * three lookups are independent: a key press can be put through each of them, and nothing is kept
 * between calls. Runs of consecutive codes (letters, digits, function keys, the main block) are
 * worked out by arithmetic, and constant tables that are searched linearly cover the rest. Symbols
 * are tried before positions, so a key's place on the board counts only when its keysym says
 * nothing.
 */
#include "KeyMap.h"

#include <X11/keysym.h>

namespace display
{
namespace
{

// One keysym and the virtual key it stands for. Several keysyms may share a vk, as both levels of
// a punctuation key do, but a keysym must appear only once, since the search stops at the first
// match.
struct KeyEntry
{
    unsigned long keysym;
    uint32_t vk;
    // Tells apart keys that share a virtual key: Return and keypad Enter are both 0x0D, and only
    // the keypad one is extended.
    bool extended;
};

// Keys whose codes do not follow from a range.
constexpr KeyEntry kKeys[] = {
    {XK_BackSpace, 0x08, false},
    {XK_Tab, 0x09, false},
    {XK_ISO_Left_Tab, 0x09, false},
    {XK_Clear, 0x0C, false},
    {XK_Return, 0x0D, false},
    {XK_Pause, 0x13, false},
    {XK_Caps_Lock, 0x14, false},
    {XK_Escape, 0x1B, false},
    {XK_space, 0x20, false},
    {XK_Prior, 0x21, true},
    {XK_Next, 0x22, true},
    {XK_End, 0x23, true},
    {XK_Home, 0x24, true},
    {XK_Left, 0x25, true},
    {XK_Up, 0x26, true},
    {XK_Right, 0x27, true},
    {XK_Down, 0x28, true},
    {XK_Select, 0x29, false},
    {XK_Print, 0x2C, true},
    {XK_Execute, 0x2B, false},
    {XK_Insert, 0x2D, true},
    {XK_Delete, 0x2E, true},
    {XK_Help, 0x2F, false},
    {XK_Super_L, 0x5B, true},
    {XK_Super_R, 0x5C, true},
    {XK_Menu, 0x5D, true},
    {XK_Num_Lock, 0x90, true},
    {XK_Scroll_Lock, 0x91, false},
    {XK_Shift_L, 0xA0, false},
    {XK_Shift_R, 0xA1, false},
    {XK_Control_L, 0xA2, false},
    {XK_Control_R, 0xA3, true},
    {XK_Alt_L, 0xA4, false},
    {XK_Alt_R, 0xA5, true},
    {XK_Meta_L, 0xA4, false},
    {XK_Meta_R, 0xA5, true},
    {XK_ISO_Level3_Shift, 0xA5, true},
    {XK_Mode_switch, 0xA5, true},
    // Keypad: digits with Num Lock on, movement with it off (not extended: that tells them
    // apart from the separate movement keys).
    {XK_KP_Multiply, 0x6A, false},
    {XK_KP_Add, 0x6B, false},
    {XK_KP_Separator, 0x6C, false},
    {XK_KP_Subtract, 0x6D, false},
    {XK_KP_Decimal, 0x6E, false},
    {XK_KP_Divide, 0x6F, true},
    {XK_KP_Enter, 0x0D, true},
    {XK_KP_Space, 0x20, false},
    {XK_KP_Tab, 0x09, false},
    {XK_KP_Home, 0x24, false},
    {XK_KP_End, 0x23, false},
    {XK_KP_Prior, 0x21, false},
    {XK_KP_Next, 0x22, false},
    {XK_KP_Left, 0x25, false},
    {XK_KP_Up, 0x26, false},
    {XK_KP_Right, 0x27, false},
    {XK_KP_Down, 0x28, false},
    {XK_KP_Insert, 0x2D, false},
    {XK_KP_Delete, 0x2E, false},
    {XK_KP_Begin, 0x0C, false},
    // Punctuation of the US layout, both levels.
    {XK_semicolon, 0xBA, false},
    {XK_colon, 0xBA, false},
    {XK_equal, 0xBB, false},
    {XK_plus, 0xBB, false},
    {XK_comma, 0xBC, false},
    {XK_less, 0xBC, false},
    {XK_minus, 0xBD, false},
    {XK_underscore, 0xBD, false},
    {XK_period, 0xBE, false},
    {XK_greater, 0xBE, false},
    {XK_slash, 0xBF, false},
    {XK_question, 0xBF, false},
    {XK_grave, 0xC0, false},
    {XK_asciitilde, 0xC0, false},
    {XK_bracketleft, 0xDB, false},
    {XK_braceleft, 0xDB, false},
    {XK_backslash, 0xDC, false},
    {XK_bar, 0xDC, false},
    {XK_bracketright, 0xDD, false},
    {XK_braceright, 0xDD, false},
    {XK_apostrophe, 0xDE, false},
    {XK_quotedbl, 0xDE, false},
};

// Punctuation keys by position (evdev code), for layouts that put other symbols on them.
struct PositionEntry
{
    // The X keycode minus 8.
    unsigned evdev;
    uint32_t vk;
};
// Reached only after the keysym search fails. On a German layout the key right of L gives
// odiaeresis, which kKeys lacks; its keycode 47 is evdev 39, so it still becomes 0xBA.
constexpr PositionEntry kPositions[] = {
    {12, 0xBD}, {13, 0xBB}, {26, 0xDB}, {27, 0xDD}, {39, 0xBA}, {40, 0xDE},
    {41, 0xC0}, {43, 0xDC}, {51, 0xBC}, {52, 0xBE}, {53, 0xBF}, {86, 0xE2},
};

// Keys past the main block, by evdev code: their scan codes, most of them behind the extended prefix.
struct ScanEntry
{
    unsigned evdev;
    uint8_t scan;
    bool extended;
};
// Needed because evdev numbers these keys on its own, while the keyboard reuses main-block codes
// behind a prefix: keypad Enter is evdev 96 but sends 0x1C, the code of Return, with the prefix.
constexpr ScanEntry kScans[] = {
    {96, 0x1C, true},   // keypad Enter
    {97, 0x1D, true},   // right Ctrl
    {98, 0x35, true},   // keypad /
    {99, 0x37, true},   // Print Screen
    {100, 0x38, true},  // right Alt
    {102, 0x47, true},  // Home
    {103, 0x48, true},  // Up
    {104, 0x49, true},  // Page Up
    {105, 0x4B, true},  // Left
    {106, 0x4D, true},  // Right
    {107, 0x4F, true},  // End
    {108, 0x50, true},  // Down
    {109, 0x51, true},  // Page Down
    {110, 0x52, true},  // Insert
    {111, 0x53, true},  // Delete
    {117, 0x59, false}, // keypad =
    {119, 0x45, false}, // Pause
    {121, 0x53, false}, // keypad , (the decimal key of some layouts)
    {125, 0x5B, true},  // left Windows key
    {126, 0x5C, true},  // right Windows key
    {127, 0x5D, true},  // Menu
};

// Relies on the keypad keysyms forming one block from XK_KP_Space to XK_KP_Equal, with digits,
// operators and movement keys inside it.
bool IsKeypad(unsigned long keysym)
{
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

} // namespace

// Tries the ranges first, then kKeys, then the key's position. Only a kKeys match can set
// `extended`; the other ways out leave it false.
uint32_t VkFromKeysym(unsigned long base, unsigned long effective, unsigned keycode, bool& extended)
{
    extended = false;
    // Outside the keypad the modifiers are ignored, so Shift+1 is still '1' and not the
    // exclamation mark. On the keypad they decide: base XK_KP_Home with effective XK_KP_7 gives
    // 0x67, with effective XK_KP_Home 0x24. A zero `effective` falls back to the base.
    unsigned long sym = IsKeypad(base) && effective ? effective : base;
    // Both cases give the capital's code: XK_q is 16 past XK_a, so it returns 'A' + 16, which is
    // 'Q'.
    if (sym >= XK_a && sym <= XK_z)
        return 'A' + static_cast<uint32_t>(sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z)
        return 'A' + static_cast<uint32_t>(sym - XK_A);
    if (sym >= XK_0 && sym <= XK_9)
        return '0' + static_cast<uint32_t>(sym - XK_0);
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return 0x60 + static_cast<uint32_t>(sym - XK_KP_0);
    // XK_F1 to XK_F24 are consecutive, as are the codes 0x70 to 0x87: F5 gives 0x74.
    if (sym >= XK_F1 && sym <= XK_F24)
        return 0x70 + static_cast<uint32_t>(sym - XK_F1);
    for (const KeyEntry& k : kKeys)
        if (k.keysym == sym)
        {
            extended = k.extended;
            return k.vk;
        }
    // X keycodes start at 8; a smaller one would wrap round in the unsigned subtraction.
    if (keycode >= 8)
        for (const PositionEntry& p : kPositions)
            if (p.evdev == keycode - 8)
                return p.vk;
    return 0;
}

// Works from the key's position alone, so the layout and modifiers have no effect. Most codes
// equal the evdev number: Return is keycode 36, evdev 28, scan 0x1C.
uint32_t ScanFromKeycode(unsigned keycode, bool& extended)
{
    extended = false;
    if (keycode < 8)
        return 0;
    const unsigned evdev = keycode - 8;
    if (evdev == 69) // Num Lock shares Pause's code and tells itself apart by the prefix
    {
        extended = true;
        return 0x45;
    }
    // The main block, the function keys to F12 and the keypad: evdev kept the scan code numbering.
    if (evdev >= 1 && evdev <= 88 && evdev != 84 && evdev != 85)
        return evdev;
    // These follow on from 0x64: F13 (183) gives 0x64 and F23 (193) gives 0x6E. F24 breaks the run
    // and is handled by itself.
    if (evdev >= 183 && evdev <= 193) // F13 to F23
        return 0x64 + (evdev - 183);
    if (evdev == 194)
        return 0x76; // F24
    for (const ScanEntry& s : kScans)
        if (s.evdev == evdev)
        {
            extended = s.extended;
            return s.scan;
        }
    return 0;
}

// Picks the shortest form, one to four bytes. The lead byte carries the length and the top bits,
// and each following byte carries six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c)
{
    // Surrogate halves are not characters and have no valid UTF-8 form, so `out` stays as it was.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return;
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Expects the keysym after modifiers, as it does no shifting of its own: XK_a types "a" and XK_A
// types "A".
std::string KeysymText(unsigned long keysym)
{
    std::string text;
    // Latin-1 keysyms equal their code points; the gap from 0x7F to 0x9F holds control codes and
    // is left out. Unicode keysyms carry the code point above 0x01000000, so 0x010020AC types
    // U+20AC.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        AppendUtf8(text, static_cast<uint32_t>(keysym));
    else if (keysym >= 0x01000000 && keysym <= 0x0110FFFF)
        AppendUtf8(text, static_cast<uint32_t>(keysym - 0x01000000));
    else if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        text = static_cast<char>('0' + (keysym - XK_KP_0));
    else
        switch (keysym)
        {
        case XK_BackSpace:
            text = "\b";
            break;
        case XK_Tab:
        case XK_ISO_Left_Tab:
        case XK_KP_Tab:
            text = "\t";
            break;
        // Enter types a carriage return, not a line feed.
        case XK_Return:
        case XK_KP_Enter:
            text = "\r";
            break;
        case XK_Escape:
            text = "\x1b";
            break;
        case XK_KP_Space:
            text = " ";
            break;
        case XK_KP_Multiply:
            text = "*";
            break;
        case XK_KP_Add:
            text = "+";
            break;
        case XK_KP_Separator:
            text = ",";
            break;
        case XK_KP_Subtract:
            text = "-";
            break;
        case XK_KP_Decimal:
            text = ".";
            break;
        case XK_KP_Divide:
            text = "/";
            break;
        case XK_KP_Equal:
            text = "=";
            break;
        default:
            break;
        }
    return text;
}

} // namespace display
