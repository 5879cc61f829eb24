/*
 * Runs a modal dialog with a list of sources and returns the index of the one picked, or -1 when
 * the user cancels. ChooseSource keeps a Context on its stack and passes its address to
 * DialogProc, which stores it in DWLP_USER; that works because the modal call returns only after
 * the dialog has ended. The list box is created without LBS_SORT, so a row's position is also its
 * index in the vector.
 */
#include "SourceChoiceDialog.h"

#include "dialogs/dlgtemplatebuilder.h"
#include "windows.h"

namespace twain
{

namespace
{

constexpr int kList = 100;
constexpr int kNone = 101;

struct Context
{
    const std::vector<SourceChoice>* sources;
    int chosen;
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        auto* context = reinterpret_cast<Context*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        HWND list = GetDlgItem(dialog, kList);
        for (const SourceChoice& s : *context->sources)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.label.c_str()));
        const int count = static_cast<int>(context->sources->size());
        // A chosen index outside the list falls back to the first row: 5 with three sources
        // selects row 0. In an empty list nothing gets selected.
        SendMessageA(list, LB_SETCURSEL,
                     context->chosen >= 0 && context->chosen < count ? context->chosen : 0, 0);
        // Without sources Select is disabled and the notice appears, leaving Cancel as the way
        // out.
        EnableWindow(GetDlgItem(dialog, IDOK), count > 0);
        ShowWindow(GetDlgItem(dialog, kNone), count > 0 ? SW_HIDE : SW_SHOW);
        return TRUE;
    }
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam);
        if (id == IDCANCEL)
        {
            EndDialog(dialog, -1);
            return TRUE;
        }
        if (id == IDOK || (id == kList && HIWORD(wParam) == LBN_DBLCLK))
        {
            const auto* context = reinterpret_cast<const Context*>(GetWindowLongPtrA(dialog, DWLP_USER));
            const LRESULT at = SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0);
            // With no row selected the dialog stays open, since LB_GETCURSEL then returns LB_ERR.
            if (at == LB_ERR || at < 0 || static_cast<size_t>(at) >= context->sources->size())
                return TRUE;
            EndDialog(dialog, static_cast<INT_PTR>(at));
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace

int ChooseSource(HWND parent, const std::vector<SourceChoice>& sources, int chosen)
{
    win32::dlg::DialogTemplateBuilder builder(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 220, 130,
                                              "Select Source");
    builder.Add(win32::dlg::ItemClass::Static, SS_LEFT | WS_VISIBLE, 7, 7, 206, 10, -1, "Sources:");
    builder.Add(win32::dlg::ItemClass::ListBox,
                LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 7, 19, 206, 80,
                kList);
    // Lies over the middle of the list box; WM_INITDIALOG decides whether it shows.
    builder.Add(win32::dlg::ItemClass::Static, SS_CENTER, 12, 50, 196, 10, kNone, "No scanner was found.");
    builder.Add(win32::dlg::ItemClass::Button, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 106,
                107, 50, 16, IDOK, "Select");
    builder.Add(win32::dlg::ItemClass::Button, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 163, 107, 50, 16,
                IDCANCEL, "Cancel");
    Context context{&sources, chosen};
    const INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), builder.Get(), parent,
                                                   DialogProc, reinterpret_cast<LPARAM>(&context));
    // The sign is tested before the cast, because -1 from Cancel would become a huge size_t.
    return result >= 0 && static_cast<size_t>(result) < sources.size() ? static_cast<int>(result) : -1;
}

} // namespace twain
