/*
 * Answers the library's free functions from the module state (application, instance, resource
 * module, control manager) and the thread state (the calling thread's own object). Message boxes
 * and message pumping go through the application or thread object when there is one, and otherwise
 * straight to the Win32 calls. Window class names are built from their arguments, registered once
 * and remembered.
 */
#include "AfxGlobals.h"

#include "AfxModuleState.h"
#include "COccManager.h"
#include "CWinApp.h"
#include "CWnd.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

CWinApp* AFXAPI AfxGetApp()
{
    return afx::ModuleState().app;
}

CWinThread* AFXAPI AfxGetThread()
{
    CWinThread* t = afx::ThreadState().thread;
    // Still null when there is no application either, so callers test the result.
    return t ? t : AfxGetApp();
}

CWnd* AFXAPI AfxGetMainWnd()
{
    CWinThread* t = AfxGetThread();
    return t ? t->GetMainWnd() : nullptr;
}

HINSTANCE AFXAPI AfxGetInstanceHandle()
{
    return afx::ModuleState().hInstance;
}

HINSTANCE AFXAPI AfxGetResourceHandle()
{
    return afx::ModuleState().hResource;
}

void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource)
{
    afx::ModuleState().hResource = hInstResource;
}

int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(lpszText ? lpszText : "", nType, nIDHelp);
    return ::MessageBoxA(::GetActiveWindow(), lpszText ? lpszText : "", "", nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    // A missing string still shows a box, with the ID in its text.
    if (!text.LoadString(nIDPrompt))
        text.Format("String %u is missing.", nIDPrompt);
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
    return ::MessageBoxA(::GetActiveWindow(), text, "", nType);
}

LPCSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // One name per set of arguments and module, kept for the module's life.
    static std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::string> names;
    const auto key = std::make_tuple(nClassStyle, hCursor, hbrBackground, hIcon);
    auto it = names.find(key);
    // Map nodes do not move as others are added, so the returned pointer stays good.
    if (it != names.end())
        return it->second.c_str();
    HINSTANCE instance = AfxGetInstanceHandle();
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(instance), nClassStyle,
                  static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    WNDCLASSA wc{};
    // The class may already be registered under this name; it is then used as it is.
    if (!::GetClassInfoA(instance, name, &wc))
    {
        wc.style = nClassStyle;
        // Only a starting procedure: CbtHook puts AfxWndProc in its place for a CWnd under
        // creation and keeps this one as m_pfnSuper.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = instance;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = name;
        // A failure is not remembered, so the next call with these arguments tries again.
        if (!::RegisterClassA(&wc))
            return nullptr;
    }
    return names.emplace(key, name).first->second.c_str();
}

BOOL AFXAPI AfxIsValidAddress(const void* lp, UINT_PTR nBytes, BOOL)
{
    if (!lp)
        return FALSE;
    const auto start = reinterpret_cast<uintptr_t>(lp);
    // Unsigned addition wraps: with 64-bit addresses, 0xFFFFFFFFFFFFFFF0 plus 0x20 gives 0x10,
    // which is below the start, so FALSE.
    return start + nBytes >= start;
}

BOOL AFXAPI AfxIsValidString(LPCSTR lpsz, int nLength)
{
    (void)nLength;
    return lpsz != nullptr;
}

void AFXAPI AfxEnableControlContainer(COccManager* pManager)
{
    static COccManager s_default;
    afx::ModuleState().occManager = pManager ? pManager : &s_default;
}

BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg)
{
    if (CWinThread* t = AfxGetThread())
        return t->PreTranslateMessage(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL AFXAPI AfxPumpMessage()
{
    if (CWinThread* t = AfxGetThread())
        return t->PumpMessage();
    MSG msg;
    if (!::GetMessageA(&msg, nullptr, 0, 0))
        return FALSE;
    // A message the pre-translation has consumed must not be dispatched as well.
    if (!AfxPreTranslateMessage(&msg))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

void AFXAPI AfxPostQuitMessage(int nExitCode)
{
    ::PostQuitMessage(nExitCode);
}
