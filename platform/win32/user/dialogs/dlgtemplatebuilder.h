// A dialog template (DLGTEMPLATE with its items) put together in memory, for the dialogs the
// window system makes itself: the controls in dialog units, the class by name or predefined ordinal.
#pragma once
#include "dialog.h"

#include <string>
#include <vector>

namespace win32::dlg
{

// Predefined control classes of the template's items.
enum class ItemClass : WORD
{
    Button = 0x0080,
    Edit = 0x0081,
    Static = 0x0082,
    ListBox = 0x0083,
    ScrollBar = 0x0084,
    ComboBox = 0x0085,
};

class DialogTemplateBuilder
{
  public:
    // The dialog: style (DS_SETFONT is added with the font), size in dialog units, caption, font.
    DialogTemplateBuilder(DWORD style, DWORD exStyle, short cx, short cy, const std::string& caption,
                          WORD pointSize = 8, const std::string& face = "MS Shell Dlg");
    void Add(ItemClass cls, DWORD style, short x, short y, short cx, short cy, int id,
             const std::string& text = {});
    void Add(const std::string& cls, DWORD style, short x, short y, short cx, short cy, int id,
             const std::string& text = {});
    // The template, aligned as DialogBoxIndirectParam wants it.
    LPCDLGTEMPLATEA Get();

  private:
    void Item(DWORD style, short x, short y, short cx, short cy, int id);
    void Word(WORD w);
    void Dword(DWORD d);
    void String(const std::string& s);

    std::vector<BYTE> m_bytes;
    std::vector<DWORD> m_aligned;
    WORD m_count = 0;
};

} // namespace win32::dlg
