// The file dialog's controls and where they go: the standard controls in their area, the child
// template beside them (its stc32 control marks the area; without one the template goes below),
// and both following the dialog when it is sized.
#pragma once
#include "filedialogimpl.h"

#include <vector>

struct DRAWITEMSTRUCT;

namespace win32::dialogs
{

class FileDialogLayout
{
  public:
    // The standard area's size when the dialog opens, in pixels.
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 330;

    static void CreateStandardControls(FileDialogState& s);
    // Makes the hook's window from the child template (or an empty one for a bare hook), places
    // the standard area and sizes the dialog. False, with s.error set, when the template is missing.
    static bool AttachChild(FileDialogState& s, DLGPROC childProc);
    // The dialog's client area became cx by cy.
    static void Resize(FileDialogState& s, int cx, int cy);

    // The child template's bytes, made a child of the dialog at its top-left corner; empty with
    // s.error set when it cannot be found.
    static std::vector<DWORD> ChildTemplate(FileDialogState& s);

    // The owner-drawn standard controls: the places (large icon over the name) and the "Look in"
    // combo (icon, indented by depth in the list).
    static bool Draw(const FileDialogState& s, const DRAWITEMSTRUCT& item);

  private:
    static void PlaceStandard(FileDialogState& s);
};

} // namespace win32::dialogs
