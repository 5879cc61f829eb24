#include "TCustomGroupBox.h"

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TWinControl(owner)
{
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks);
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, "BUTTON");
    params.Style |= BS_GROUPBOX;
}

void TCustomGroupBox::WndProc(TMessage& message)
{
    // The platform's group box lets the mouse fall through to what lies below; a container
    // takes its own mouse messages.
    if (message.Msg == WM_NCHITTEST)
    {
        TWinControl::WndProc(message);
        if (message.Result == HTTRANSPARENT)
            message.Result = HTCLIENT;
        return;
    }
    if (message.Msg == WM_ERASEBKGND)
    {
        // The platform's group box leaves its inside to the parent, which clips its children: the
        // box fills its inside with its own colour, or moved controls would leave traces.
        EraseBackground(reinterpret_cast<HDC>(message.WParam));
        message.Result = 1;
        return;
    }
    TWinControl::WndProc(message);
}

void TCustomGroupBox::AdjustClientRect(TRect& rect)
{
    int textHeight = 13;
    HDC dc = GetDC(nullptr);
    if (dc)
    {
        HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
        TEXTMETRICA tm{};
        if (GetTextMetricsA(dc, &tm))
            textHeight = tm.tmHeight;
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    rect.left += 1;
    rect.right -= 1;
    rect.bottom -= 1;
    rect.top += textHeight;
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;
}

void TCustomGroupBox::PaintWindow(HDC dc)
{
    // Painting on its own DC (it holds windowless children), the box may get no erase first.
    EraseBackground(dc);
    TWinControl::PaintWindow(dc);
}
