/*
 * Measures, places, draws and hides a popup of hint text. CalcHintRect gives the size, and
 * ActivateHint takes the rectangle in its final place and stores the text as the caption, which
 * Paint then draws. The window is kept between hints and only hidden.
 */
#include "THintWindow.h"

#include "TApplication.h"

#include <algorithm>

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner)
{
    SetParentColor(false);
    SetColor(clInfoBk);
    GetFont()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // Replaces the styles the base filled in instead of adding to them, so no child style is left
    // beside WS_POPUP.
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.WndParent = Application->GetHandle();
}

void THintWindow::WndProc(TMessage& message)
{
    // Showing and hiding are ActivateHint's and ReleaseHandle's: never the control's visibility.
    if (message.Msg == CM_VISIBLECHANGED)
        return;
    if (message.Msg == WM_MOUSEACTIVATE)
    {
        message.Result = MA_NOACTIVATE;
        return;
    }
    TCustomControl::WndProc(message);
}

TRect THintWindow::CalcHintRect(int maxWidth, const AnsiString& text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
    RECT r{0, 0, maxWidth, 0};
    // DT_CALCRECT draws nothing and sets r to the text's size: text of 100 by 13 returns 108 by
    // 17. The other flags match Paint's, so lines break alike.
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Room for the border and a little margin around the text.
    return Rect(0, 0, r.right + 8, r.bottom + 4);
}

void THintWindow::ActivateHint(TRect rect, const AnsiString& text)
{
    SetCaption(text);
    const int w = rect.Width();
    const int h = rect.Height();
    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    // The inner max keeps the upper bound from falling below 0 for a hint wider than the screen,
    // which std::clamp doesn't allow. On a 1920 wide screen, a 200 wide hint at 1800 moves to
    // 1720.
    int x = std::clamp(static_cast<int>(rect.left), 0, std::max(screenW - w, 0));
    int y = std::clamp(static_cast<int>(rect.top), 0, std::max(screenH - h, 0));
    SetBounds(x, y, w, h);
    HandleNeeded();
    SetWindowPos(GetHandle(), HWND_TOPMOST, x, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // A window already showing at these bounds would otherwise keep the old text.
    Invalidate();
}

void THintWindow::ReleaseHandle()
{
    // Only hides: the handle stays allocated for the next ActivateHint.
    if (HandleAllocated())
        ShowWindow(GetHandle(), SW_HIDE);
}

bool THintWindow::IsShowing() const
{
    return HandleAllocated() && IsWindowVisible(const_cast<THintWindow*>(this)->GetHandle());
}

void THintWindow::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect r = GetClientRect();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(r);
    canvas->GetFont()->Assign(*GetFont());
    RECT text{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
    SetBkMode(canvas->GetHandle(), TRANSPARENT);
    const AnsiString caption = GetCaption();
    DrawTextA(canvas->GetHandle(), caption.c_str(), -1, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}
