// A dialog from a template: a dialog resource of the calling module (by id or name), a template in
// memory (CreateIndirect, InitModalIndirect, with its dialog-init data), or none (a dialog made in
// code: Create with the class's own window). Modal through DoModal, modeless through Create. Every
// template passes the module's COccManager first.
#pragma once
#include "CWnd.h"

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
  public:
    CDialog() = default;
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                                void* lpDialogInit = nullptr);
    virtual BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                           void* lpDialogInit = nullptr);

    // IDOK, IDCANCEL or what EndDialog gave; -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The dialog keyboard (Tab, arrows, Enter, Escape, mnemonics) for keyboard and mouse messages.
    BOOL PreTranslateInput(LPMSG lpMsg);

    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* pWndCtrl)
    {
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
    }
    void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
    DWORD GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

    // Dialog-init data of a template in memory; null for the resource of the template's name.
    void* m_lpDialogInit = nullptr;
    size_t m_nDialogInitSize = 0;
    CWnd* m_pParentWnd = nullptr;
    LPCSTR m_lpszTemplateName = nullptr;
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    UINT m_nIDHelp = 0;

  protected:
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);
    // The template of m_lpszTemplateName in the calling module, or null.
    LPCDLGTEMPLATE LoadTemplate() const;
    BOOL ExecuteDlgInit();
    virtual HWND PreModal();
    virtual void PostModal() {}

    std::string m_templateName;
    bool m_bModal = false;

    DECLARE_MESSAGE_MAP()
};

// The dialog procedure of the library's dialogs: WM_INITDIALOG reaches the object's OnInitDialog.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
