// Dialog templates of the print dialogs, in dialog units of MS Shell Dlg at 8 points.
#pragma once
#include "dialogs/dlgtemplatebuilder.h"

#include <string>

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
    const DLGTEMPLATE* Get() { return m_builder.Get(); }

  private:
    dlg::DialogTemplateBuilder m_builder;
};

} // namespace win32
