// An application whose InitInstance answers FALSE: the library's entry then ends the program with
// the code ExitInstance gives (the first argument, as a number), without running a message loop.
#include "afxwin.h"

#include <cstdlib>

class CQuitApp : public CWinApp
{
  public:
    CQuitApp() : CWinApp("Quit test") {}
    BOOL InitInstance() override
    {
        m_code = m_lpCmdLine && *m_lpCmdLine ? std::atoi(m_lpCmdLine) : 0;
        return FALSE;
    }
    int ExitInstance() override
    {
        CWinApp::ExitInstance();
        return m_code;
    }

  private:
    int m_code = 0;
};

CQuitApp theApp;
