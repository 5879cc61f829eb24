/*
 * Assembles a dialog template in memory as a growing row of bytes, for dialogs created without a
 * resource. The constructor writes the header, each Add appends one control, and Get fills in the
 * number of controls and hands out an aligned copy. Controls must therefore be added before Get,
 * and its pointer holds only until the next Get or the end of the builder.
 */
#include "dialogs/dlgtemplatebuilder.h"

#include "dialog.h"
#include "utf8.h"
#include "window.h"

#include <cstring>

namespace win32::dlg
{

DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, DWORD exStyle, short cx, short cy,
                                             const std::string& caption, WORD pointSize,
                                             const std::string& face)
{
    // DS_SETFONT is forced because the point size and face are always written, and they are read
    // only with that style.
    Dword(style | DS_SETFONT);
    Dword(exStyle);
    Word(0); // the count, filled in by Get
    Word(0);
    Word(0);
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0); // no menu
    Word(0); // the dialog class
    String(caption);
    Word(pointSize);
    String(face);
}

void DialogTemplateBuilder::Item(DWORD style, short x, short y, short cx, short cy, int id)
{
    // Each item must start on a multiple of four bytes: after 50 bytes, two zeros are added.
    while (m_bytes.size() % 4)
        m_bytes.push_back(0);
    Dword(style);
    Dword(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(static_cast<WORD>(id));
    ++m_count;
}

void DialogTemplateBuilder::Add(ItemClass cls, DWORD style, short x, short y, short cx, short cy, int id,
                                const std::string& text)
{
    Item(style, x, y, cx, cy, id);
    // 0xFFFF says that a predefined class number follows instead of a class name.
    Word(0xFFFF);
    Word(static_cast<WORD>(cls));
    String(text);
    Word(0); // no creation data
}

void DialogTemplateBuilder::Add(const std::string& cls, DWORD style, short x, short y, short cx, short cy,
                                int id, const std::string& text)
{
    Item(style, x, y, cx, cy, id);
    String(cls);
    String(text);
    Word(0);
}

LPCDLGTEMPLATEA DialogTemplateBuilder::Get()
{
    // The count sits after the two style words.
    m_bytes[8] = static_cast<BYTE>(m_count & 0xFF);
    m_bytes[9] = static_cast<BYTE>(m_count >> 8);
    // Rounded up to whole units of four bytes, so 50 bytes take 13.
    m_aligned.assign((m_bytes.size() + 3) / 4, 0);
    std::memcpy(m_aligned.data(), m_bytes.data(), m_bytes.size());
    return reinterpret_cast<LPCDLGTEMPLATEA>(m_aligned.data());
}

void DialogTemplateBuilder::Word(WORD w)
{
    m_bytes.push_back(static_cast<BYTE>(w & 0xFF));
    m_bytes.push_back(static_cast<BYTE>(w >> 8));
}

void DialogTemplateBuilder::Dword(DWORD d)
{
    Word(static_cast<WORD>(d & 0xFFFF));
    Word(static_cast<WORD>(d >> 16));
}

// Written as UTF-16 with a closing zero; an empty string is that zero alone.
void DialogTemplateBuilder::String(const std::string& s)
{
    for (char16_t c : win32::utf8::Utf8ToUtf16(s))
        Word(static_cast<WORD>(c));
    Word(0);
}

} // namespace win32::dlg
