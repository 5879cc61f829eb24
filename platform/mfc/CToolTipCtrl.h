// The tool-tip control.
#pragma once
#include "CWnd.h"

// Wraps a Win32 tooltip control: Create makes the popup, AddTool registers the areas that have
// tips, and the rest are single TTM_ messages. A whole-window tool watches the mouse by itself,
// while a rectangle tool added here needs its mouse messages passed in through RelayEvent.
class CToolTipCtrl : public CWnd
{
  public:
    CToolTipCtrl() = default;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0)
    {
        // dwStyle can only add to the fixed styles. TTS_NOPREFIX keeps ampersands in the text, and
        // TTS_ALWAYSTIP shows tips while the owner window is inactive.
        return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
    }
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0)
    {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = pWnd ? pWnd->m_hWnd : nullptr;
        // Without a rectangle the tool is the window itself: uId then carries its handle, which
        // TTF_IDISHWND announces, and TTF_SUBCLASS lets the control intercept the mouse messages.
        ti.uFlags = lpRectTool ? 0 : TTF_IDISHWND | TTF_SUBCLASS;
        ti.uId = lpRectTool ? nIDTool : reinterpret_cast<UINT_PTR>(ti.hwnd);
        if (lpRectTool)
            ti.rect = *lpRectTool;
        ti.lpszText = const_cast<LPSTR>(lpszText);
        return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    }
    BOOL AddTool(TOOLINFOA* pToolInfo)
    {
        return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(pToolInfo)));
    }
    void DelTool(TOOLINFOA* pToolInfo) { SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(pToolInfo)); }
    void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate, 0); }
    void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
    void Pop() { SendMessage(TTM_POP, 0, 0); }
    void Update() { SendMessage(TTM_UPDATE, 0, 0); }
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT, 0, 0)); }
    // Despite its name, dwDuration selects which delay to set (a TTDT_ value); iTime is the time
    // in milliseconds.
    void SetDelayTime(DWORD dwDuration, int iTime) { SendMessage(TTM_SETDELAYTIME, dwDuration, iTime); }
    int SetMaxTipWidth(int iWidth) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
    void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0)
    {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = pWnd ? pWnd->m_hWnd : nullptr;
        ti.uId = nIDTool;
        ti.lpszText = const_cast<LPSTR>(lpszText);
        SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    }
};
