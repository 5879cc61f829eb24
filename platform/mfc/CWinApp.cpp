/*
 * Implements the application object and the program run around it. The constructor registers the
 * object in the module state, where AfxWinMain later finds it, so it must exist before that entry
 * is called. AfxWinMain then sets the command line and the thread state, calls InitInstance and
 * either runs the loop or goes straight to ExitInstance.
 */
#include "CWinApp.h"

#include "AfxGlobals.h"
#include "AfxModuleState.h"
#include "CWnd.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    afx::ModuleStateData& m = afx::ModuleState();
    m.app = this;
    m_hInstance = m.hInstance;
    // The program's file name without folder and extension stands in for a missing name.
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(m.hInstance, path, sizeof path);
    const char* base = std::strrchr(path, '/');
    m_exeName = base ? base + 1 : path;
    // Only the last extension goes: "a.b.exe" becomes "a.b". A dot in first place is kept, so the
    // name never becomes empty here.
    if (const size_t dot = m_exeName.rfind('.'); dot != std::string::npos && dot > 0)
        m_exeName.erase(dot);
    m_appName = lpszAppName ? lpszAppName : m_exeName;
    // These pointers look into the member strings, so changing m_appName or m_exeName later would
    // leave them stale.
    m_pszAppName = m_appName.c_str();
    m_pszExeName = m_exeName.c_str();
    m_nThreadID = ::GetCurrentThreadId();
    // Keeps CWinThread::Delete from calling delete on the application object.
    m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp()
{
    afx::ModuleStateData& m = afx::ModuleState();
    if (m.app == this)
        m.app = nullptr;
}

HINSTANCE CWinApp::AfxGetInstance()
{
    return AfxGetInstanceHandle();
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

int CWinApp::Run()
{
    if (!m_pMainWnd && AfxGetMainWnd() == nullptr)
    {
        // Without a main window the loop would never be asked to end.
    }
    return CWinThread::Run();
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    return CWinThread::PreTranslateMessage(pMsg);
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT)
{
    CWnd* main = AfxGetMainWnd();
    // A disabled main window usually has a modal window above it, so the active window becomes the
    // owner instead.
    HWND owner = main && main->m_hWnd && ::IsWindowEnabled(main->m_hWnd) ? main->m_hWnd : ::GetActiveWindow();
    return ::MessageBoxA(owner, lpszPrompt, m_pszAppName, nType);
}

int AFXAPI AfxWinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    app->m_cmdLine = lpCmdLine ? lpCmdLine : "";
    app->m_lpCmdLine = app->m_cmdLine.data();
    app->m_nCmdShow = nCmdShow;
    afx::ThreadState().thread = app;
    int code;
    if (!app->InitInstance())
    {
        // A failed start may have made the main window already; it is destroyed before
        // ExitInstance gives the exit code.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    }
    else
        code = app->Run();
    afx::DeleteTempMaps();
    afx::ThreadState().thread = nullptr;
    return code;
}
