#include "printdialogtemplate.h"

#include "dialog.h"
#include "utf8.h"

#include <cstring>

namespace win32
{

PrintDialogTemplate::PrintDialogTemplate(const std::string& caption, int width, int height)
{
    Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_NOFAILCREATE | DS_CENTER);
    Dword(0);
    m_countAt = m_bytes.size();
    Word(0);
    Word(0);
    Word(0);
    Word(static_cast<WORD>(width));
    Word(static_cast<WORD>(height));
    Word(0); // no menu
    Word(0); // the dialog class
    String(caption);
    Word(8);
    String("MS Shell Dlg");
}

void PrintDialogTemplate::Add(const char* cls, const std::string& text, int id, DWORD style, int x, int y, int cx,
                              int cy)
{
    Align();
    Dword(WS_CHILD | WS_VISIBLE | style);
    Dword(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(static_cast<WORD>(id));
    String(cls);
    String(text);
    Word(0); // no creation data
    ++m_count;
    std::memcpy(m_bytes.data() + m_countAt, &m_count, sizeof m_count);
}

const DLGTEMPLATE* PrintDialogTemplate::Get()
{
    m_aligned.assign((m_bytes.size() + 3) / 4, 0);
    std::memcpy(m_aligned.data(), m_bytes.data(), m_bytes.size());
    return reinterpret_cast<const DLGTEMPLATE*>(m_aligned.data());
}

void PrintDialogTemplate::Word(WORD w)
{
    m_bytes.push_back(static_cast<BYTE>(w & 0xFF));
    m_bytes.push_back(static_cast<BYTE>(w >> 8));
}

void PrintDialogTemplate::Dword(DWORD d)
{
    Word(static_cast<WORD>(d & 0xFFFF));
    Word(static_cast<WORD>(d >> 16));
}

void PrintDialogTemplate::String(const std::string& s)
{
    for (char16_t c : utf8::Utf8ToUtf16(s))
        Word(static_cast<WORD>(c));
    Word(0);
}

void PrintDialogTemplate::Align()
{
    while (m_bytes.size() % 4)
        m_bytes.push_back(0);
}

} // namespace win32
