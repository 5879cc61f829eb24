// Dialog templates of the print dialogs, built in memory as a resource compiler lays them out
// (DLGTEMPLATE, DWORD aligned), in dialog units of MS Shell Dlg at 8 points.
#pragma once
#include "wintypes.h"

#include <string>
#include <vector>

struct DLGTEMPLATE;

namespace win32
{

class PrintDialogTemplate
{
  public:
    PrintDialogTemplate(const std::string& caption, int width, int height);
    // A control of a predefined class ("Button", "Edit", "Static", "ComboBox"), visible; tab stops
    // and groups are the caller's.
    void Add(const char* cls, const std::string& text, int id, DWORD style, int x, int y, int cx, int cy);
    // The template; valid while this object lives and gets no more controls.
    const DLGTEMPLATE* Get();

  private:
    void Word(WORD w);
    void Dword(DWORD d);
    void String(const std::string& s);
    void Align();

    std::vector<BYTE> m_bytes;
    std::vector<DWORD> m_aligned;
    size_t m_countAt = 0;
    WORD m_count = 0;
};

} // namespace win32
