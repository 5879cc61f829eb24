#include "ShortCut.h"

#include "keyboard.h"

#include <string>
#include <strings.h>

namespace
{

struct KeyName
{
    uint16_t key;
    const char* name;
};

// Keys whose names are not their characters.
constexpr KeyName kNames[] = {
    {VK_BACK, "BkSp"},       {VK_TAB, "Tab"},           {VK_RETURN, "Enter"},     {VK_PAUSE, "Pause"},
    {VK_ESCAPE, "Esc"},      {VK_SPACE, "Space"},       {VK_PRIOR, "PgUp"},       {VK_NEXT, "PgDn"},
    {VK_END, "End"},         {VK_HOME, "Home"},         {VK_LEFT, "Left"},        {VK_UP, "Up"},
    {VK_RIGHT, "Right"},     {VK_DOWN, "Down"},         {VK_INSERT, "Ins"},       {VK_DELETE, "Del"},
    {VK_NUMPAD0, "Num 0"},   {VK_NUMPAD1, "Num 1"},     {VK_NUMPAD2, "Num 2"},    {VK_NUMPAD3, "Num 3"},
    {VK_NUMPAD4, "Num 4"},   {VK_NUMPAD5, "Num 5"},     {VK_NUMPAD6, "Num 6"},    {VK_NUMPAD7, "Num 7"},
    {VK_NUMPAD8, "Num 8"},   {VK_NUMPAD9, "Num 9"},     {VK_MULTIPLY, "Num *"},   {VK_ADD, "Num +"},
    {VK_SUBTRACT, "Num -"},  {VK_DECIMAL, "Num Del"},   {VK_DIVIDE, "Num /"},     {VK_SNAPSHOT, "PrtSc"},
    {VK_NUMLOCK, "NumLock"}, {VK_SCROLL, "ScrollLock"}, {VK_CAPITAL, "CapsLock"}, {VK_APPS, "Menu"},
};

struct Modifier
{
    TShortCut bit;
    const char* text;
};

// The order the texts are written in.
constexpr Modifier kModifiers[] = {{scCtrl, "Ctrl+"}, {scShift, "Shift+"}, {scAlt, "Alt+"}};

// The printable character the keyboard layout gives the key, or 0.
char LayoutChar(unsigned key)
{
    UINT c = MapVirtualKeyA(key, MAPVK_VK_TO_CHAR);
    return c > ' ' && c < 0x7F ? char(c) : 0;
}

std::string KeyText(unsigned key)
{
    for (const KeyName& k : kNames)
        if (k.key == key)
            return k.name;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return std::string(1, char(key));
    if (key >= VK_F1 && key <= VK_F24)
        return "F" + std::to_string(key - VK_F1 + 1);
    // Punctuation keys are named by the character the keyboard layout gives them; where two keys
    // give the same one (the extra key of some keyboards), the first keeps the name so that the
    // text reads back as the same key.
    char c = LayoutChar(key);
    if (!c || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return {};
    for (unsigned other = 1; other < key; ++other)
        if (LayoutChar(other) == c && (other < VK_NUMPAD0 || other > VK_DIVIDE))
            return {};
    return std::string(1, c);
}

} // namespace

TShortCut ShortCut(uint16_t key, TShiftState shift)
{
    if (key > 0xFF)
        return 0;
    TShortCut code = key;
    if (shift.Contains(ssShift))
        code |= scShift;
    if (shift.Contains(ssCtrl))
        code |= scCtrl;
    if (shift.Contains(ssAlt))
        code |= scAlt;
    return code;
}

void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift)
{
    key = shortCut & 0xFF;
    shift.Clear();
    if (shortCut & scShift)
        shift << ssShift;
    if (shortCut & scCtrl)
        shift << ssCtrl;
    if (shortCut & scAlt)
        shift << ssAlt;
}

AnsiString ShortCutToText(TShortCut shortCut)
{
    std::string name = KeyText(shortCut & 0xFF);
    if (name.empty())
        return {};
    std::string text;
    for (const Modifier& m : kModifiers)
        if (shortCut & m.bit)
            text += m.text;
    return text + name;
}

TShortCut TextToShortCut(const AnsiString& text)
{
    std::string rest = text.c_str();
    TShortCut modifiers = 0;
    for (bool more = true; more;)
    {
        more = false;
        for (const Modifier& m : kModifiers)
        {
            size_t n = std::char_traits<char>::length(m.text);
            // A lone "+" key ("Ctrl++") is a key, not a modifier's end.
            if (rest.size() > n && strncasecmp(rest.c_str(), m.text, n) == 0)
            {
                modifiers |= m.bit;
                rest.erase(0, n);
                more = true;
            }
        }
    }
    if (rest.empty())
        return 0;
    for (unsigned key = 1; key <= 0xFF; ++key)
    {
        std::string name = KeyText(key);
        if (!name.empty() && strcasecmp(name.c_str(), rest.c_str()) == 0)
            return TShortCut(key | modifiers);
    }
    return 0;
}
