/*
 * Puts a dialog template together through the shared builder, adding the styles common to the
 * frame and to each control.
 */
#include "printdialogtemplate.h"

namespace win32
{

PrintDialogTemplate::PrintDialogTemplate(const std::string& caption, int width, int height)
    : m_builder(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_NOFAILCREATE | DS_CENTER, 0,
                static_cast<short>(width), static_cast<short>(height), caption)
{
}

void PrintDialogTemplate::Add(const char* cls, const std::string& text, int id, DWORD style, int x, int y,
                              int cx, int cy)
{
    // The casts match the template format, which stores positions and sizes as shorts.
    m_builder.Add(cls, WS_CHILD | WS_VISIBLE | style, static_cast<short>(x), static_cast<short>(y),
                  static_cast<short>(cx), static_cast<short>(cy), id, text);
}

} // namespace win32
