/*
 * Puts an Edit control over an item's label and subclasses it, so that Enter, Escape and a lost
 * focus reach the owner through a callback. The former window procedure and the callback are kept
 * as window properties, set at creation and removed when the edit is destroyed.
 */
#include "controls/labeledit.h"

#include "controls/edit.h"
#include "windows.h"

#include <algorithm>
#include <cstring>

namespace win32::controls
{

namespace
{

constexpr const char* kBaseProp = "LabelEditBase";
constexpr const char* kEndProp = "LabelEditEnd";

LRESULT CALLBACK LabelEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto base = reinterpret_cast<WNDPROC>(GetPropA(edit, kBaseProp));
    auto end = reinterpret_cast<LabelEditEnd>(GetPropA(edit, kEndProp));
    // No base is known until CreateLabelEdit has set the properties, so messages before that take
    // the default path.
    if (!base)
        return DefWindowProcA(edit, msg, wParam, lParam);
    switch (msg)
    {
    case WM_GETDLGCODE:
        return CallWindowProcA(base, edit, msg, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && end)
        {
            end(GetParent(edit), wParam == VK_ESCAPE);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == '\r' || wParam == 0x1B)
            return 0;
        break;
    case WM_KILLFOCUS:
    {
        const LRESULT r = CallWindowProcA(base, edit, msg, wParam, lParam);
        // The base procedure ran first and may have led to the edit's destruction.
        if (end && IsWindow(edit))
            end(GetParent(edit), false);
        return r;
    }
    case WM_NCDESTROY:
        RemovePropA(edit, kBaseProp);
        RemovePropA(edit, kEndProp);
        // The base procedure is put back before the last message, so nothing later arrives here
        // without its properties.
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        return CallWindowProcA(base, edit, msg, wParam, lParam);
    default:
        break;
    }
    return CallWindowProcA(base, edit, msg, wParam, lParam);
}

} // namespace

HWND CreateLabelEdit(HWND owner, const RECT& rc, const std::string& text, HFONT font, LabelEditEnd end)
{
    HWND edit = CreateWindowExA(0, "Edit", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, rc.left,
                                rc.top, std::max(1, int(rc.right - rc.left)),
                                std::max(1, int(rc.bottom - rc.top)), owner, nullptr, nullptr, nullptr);
    if (!edit)
        return nullptr;
    const LONG_PTR base = SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc));
    SetPropA(edit, kBaseProp, reinterpret_cast<HANDLE>(base));
    SetPropA(edit, kEndProp, reinterpret_cast<HANDLE>(end));
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    ShowWindow(edit, SW_SHOW);
    return edit;
}

std::string LabelEditText(HWND edit)
{
    const int length = std::clamp(GetWindowTextLengthA(edit), 0, 1 << 20);
    std::string text(size_t(length) + 1, '\0');
    GetWindowTextA(edit, text.data(), length + 1);
    // Cut at the terminator, in case less was copied than the length promised.
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace win32::controls
