// A shared library with its own application object and resources, as the news-centre library is:
// it shows its dialog from its own template inside the host's window and gives tool tips to the
// dialog's items once the host passes its messages through the library's PreTranslateMessage.
#include "afxwin.h"

#include <string>

namespace
{

std::string g_lastTip;
int g_tipRequests = 0;

class CModuleApp : public CWinApp
{
  public:
    CModuleApp() : CWinApp(nullptr) {}
};

CModuleApp theModuleApp;

class CModuleDlg : public CDialog
{
  public:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        EnableToolTips(TRUE);
        return TRUE;
    }
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
        CString tip;
        if (nID == 1002 && tip.LoadString(2))
        {
            g_lastTip = tip.GetString();
            ++g_tipRequests;
            std::snprintf(info->szText, sizeof info->szText, "%s", tip.GetString());
            info->lpszText = info->szText;
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModuleDlg, CDialog)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

} // namespace

// The dialog from template 200 of this library, as a child of the host's window.
extern "C" __attribute__((visibility("default"))) HWND MfcModuleShowDialog(HWND parent)
{
    auto* dlg = new CModuleDlg;
    if (!dlg->Create(200, CWnd::FromHandle(parent)))
    {
        delete dlg;
        return nullptr;
    }
    return dlg->m_hWnd;
}

extern "C" __attribute__((visibility("default"))) BOOL MfcModulePreTranslateMessage(MSG* pMsg)
{
    CWinApp* app = AfxGetApp();
    return app && app->PreTranslateMessage(pMsg);
}

extern "C" __attribute__((visibility("default"))) const char* MfcModuleString(UINT id)
{
    static CString s;
    s.LoadString(id);
    return s.GetString();
}

extern "C" __attribute__((visibility("default"))) HINSTANCE MfcModuleResourceHandle()
{
    return AfxGetResourceHandle();
}

extern "C" __attribute__((visibility("default"))) const char* MfcModuleLastTip(int* requests)
{
    *requests = g_tipRequests;
    return g_lastTip.c_str();
}

extern "C" __attribute__((visibility("default"))) BOOL MfcModuleHasApp()
{
    return AfxGetApp() == &theModuleApp && theModuleApp.m_pMainWnd == nullptr;
}
