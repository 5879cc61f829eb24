/*
 * Builds a modeless dialog from a template in memory, with a label and a drop-down list for each
 * setting, and turns its messages into calls of the callbacks it was given. The object's pointer
 * goes in as the creation parameter and is kept in DWLP_USER, where Proc finds it for later
 * messages. A setting's list has the id kFirstSetting plus its index in m_settings; the
 * constructor, SetBusy and Proc all rely on that. Proc does not destroy the window itself: Cancel
 * and closing only call m_onCancel, and the destructor takes the window down.
 */
#include "ScanWindow.h"

#include "dialogs/dlgtemplatebuilder.h"
#include "windows.h"

namespace twain
{

namespace
{

constexpr short kRowHeight = 16;

} // namespace

ScanWindow::ScanWindow(HWND owner, const std::string& title, const std::string& device,
                       std::vector<Setting> settings, std::function<void()> onScan,
                       std::function<void()> onCancel)
    : m_settings(std::move(settings)), m_onScan(std::move(onScan)), m_onCancel(std::move(onCancel))
{
    const short rows = static_cast<short>(m_settings.size());
    const short settingsTop = 20;
    // Positions are in dialog units and grow with the settings: three of them give 20 + 3 * 16 + 2
    // = 70 here, buttons at 84 and a height of 107.
    const short statusTop = static_cast<short>(settingsTop + rows * kRowHeight + 2);
    const short buttonsTop = static_cast<short>(statusTop + 14);
    win32::dlg::DialogTemplateBuilder builder(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 200,
                                              static_cast<short>(buttonsTop + 23), title);
    builder.Add(win32::dlg::ItemClass::Static, SS_LEFT | WS_VISIBLE, 7, 7, 186, 10, -1, device);
    for (short i = 0; i < rows; ++i)
    {
        const short top = static_cast<short>(settingsTop + i * kRowHeight);
        builder.Add(win32::dlg::ItemClass::Static, SS_LEFT | WS_VISIBLE, 7, static_cast<short>(top + 2), 60,
                    10, -1, m_settings[static_cast<size_t>(i)].label + ":");
        builder.Add(win32::dlg::ItemClass::ComboBox, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP,
                    70, top, 123, 80, kFirstSetting + i);
    }
    builder.Add(win32::dlg::ItemClass::Static, SS_LEFT | WS_VISIBLE, 7, statusTop, 186, 10, kStatusText,
                "Ready to scan.");
    builder.Add(win32::dlg::ItemClass::Button, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 86, buttonsTop, 50,
                16, kScanButton, "Scan");
    builder.Add(win32::dlg::ItemClass::Button, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 143, buttonsTop, 50,
                16, kCancelButton, "Cancel");
    // WM_INITDIALOG reaches Proc inside this call, before m_window is assigned, so Proc works with
    // its own window argument.
    m_window = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), builder.Get(), owner, Proc,
                                          reinterpret_cast<LPARAM>(this));
    if (!m_window)
        return;
    for (size_t i = 0; i < m_settings.size(); ++i)
    {
        HWND list = GetDlgItem(m_window, kFirstSetting + static_cast<int>(i));
        for (const std::string& value : m_settings[i].values)
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value.c_str()));
        // CB_SETCURSEL sends no CBN_SELCHANGE, so preselecting a value does not run onChange.
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(m_settings[i].selected), 0);
    }
    // Over the middle of the owner.
    RECT o{}, w{};
    if (owner && GetWindowRect(owner, &o) && GetWindowRect(m_window, &w))
        SetWindowPos(m_window, nullptr, o.left + ((o.right - o.left) - (w.right - w.left)) / 2,
                     o.top + ((o.bottom - o.top) - (w.bottom - w.top)) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The style given to the builder has no WS_VISIBLE; the window is shown here, after its lists
    // are filled and it has been moved.
    ShowWindow(m_window, SW_SHOW);
}

ScanWindow::~ScanWindow()
{
    if (m_window)
    {
        // DestroyWindow sends messages to Proc while this object is being destroyed; with the
        // pointer cleared, Proc returns FALSE before touching it.
        SetWindowLongPtrA(m_window, DWLP_USER, 0);
        DestroyWindow(m_window);
    }
}

// Cancel stays enabled while busy. Going back to idle leaves the status text alone, so the caller
// sets the next one.
void ScanWindow::SetBusy(bool busy)
{
    if (!m_window)
        return;
    EnableWindow(GetDlgItem(m_window, kScanButton), !busy);
    for (size_t i = 0; i < m_settings.size(); ++i)
        EnableWindow(GetDlgItem(m_window, kFirstSetting + static_cast<int>(i)), !busy);
    if (busy)
        SetStatus("Scanning...");
}

void ScanWindow::SetStatus(const std::string& text)
{
    if (m_window)
        SetDlgItemTextA(m_window, kStatusText, text.c_str());
}

INT_PTR CALLBACK ScanWindow::Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        return TRUE;
    }
    auto* self = reinterpret_cast<ScanWindow*>(GetWindowLongPtrA(window, DWLP_USER));
    // Messages such as WM_SETFONT come before WM_INITDIALOG, when no pointer is stored yet.
    if (!self)
        return FALSE;
    if (msg == WM_COMMAND)
    {
        const int id = LOWORD(wParam);
        const int setting = id - kFirstSetting;
        if (HIWORD(wParam) == CBN_SELCHANGE && setting >= 0 &&
            static_cast<size_t>(setting) < self->m_settings.size())
        {
            // For a control's notification lParam is the control's handle. CB_GETCURSEL gives
            // CB_ERR (-1) when nothing is selected, which the range check below drops.
            const LRESULT at = SendMessageA(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0);
            const Setting& s = self->m_settings[static_cast<size_t>(setting)];
            if (at >= 0 && static_cast<size_t>(at) < s.values.size() && s.onChange)
                s.onChange(static_cast<int>(at));
            return TRUE;
        }
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        // The handlers may take the window down: copies run.
        if (id == kScanButton && self->m_onScan)
        {
            std::function<void()> scan = self->m_onScan;
            scan();
            return TRUE;
        }
        // IsDialogMessage turns Esc into a command with IDCANCEL and a zero high word, which
        // equals BN_CLICKED and so passes the check above.
        if (id == kCancelButton || id == IDCANCEL)
        {
            std::function<void()> cancel = self->m_onCancel;
            if (cancel)
                cancel();
            return TRUE;
        }
    }
    if (msg == WM_CLOSE)
    {
        std::function<void()> cancel = self->m_onCancel;
        if (cancel)
            cancel();
        // The handler may have destroyed this object, so self is not used after the call.
        return TRUE;
    }
    return FALSE;
}

} // namespace twain
