// The application object, one per module. In a program the library's entry makes the program run
// it: InitInstance, then Run (the message loop) when it answers TRUE, and the exit code from
// ExitInstance. In a shared library it is made when the library is loaded and runs no loop of its
// own: the host hands it messages through PreTranslateMessage.
#pragma once
#include "CWinThread.h"

class CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
  public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Every AfxMessageBox of the module comes here; the caption is the application's name.
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    HCURSOR LoadCursor(UINT nIDResource) const
    {
        return ::LoadCursorA(AfxGetInstance(), MAKEINTRESOURCEA(nIDResource));
    }
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
    HICON LoadIcon(UINT nIDResource) const
    {
        return ::LoadIconA(AfxGetInstance(), MAKEINTRESOURCEA(nIDResource));
    }
    HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    HINSTANCE m_hInstance = nullptr;

  private:
    static HINSTANCE AfxGetInstance();

    std::string m_appName;
    std::string m_exeName;
    std::string m_cmdLine;

    friend int AFXAPI AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);
};

// The library's program entry: runs the application object as the class comment says and returns
// the exit code. main (AfxMain.cpp) calls it.
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
