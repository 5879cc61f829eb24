/*
 * Creates dialogs from templates, modeless through Create and modal through DoModal, both by way
 * of CreateDlgIndirect. A modal dialog is an ordinary created window with its own message loop
 * while its owner is disabled. During creation WM_INITDIALOG reaches OnInitDialog, which fills the
 * controls; OnOK and OnCancel later end the dialog through EndDialog, whose result DoModal
 * returns.
 */
#include "CDialog.h"

#include "AfxGlobals.h"
#include "AfxModuleState.h"
#include "AfxMsgMap.h"
#include "COccManager.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    // Returning FALSE leaves the other messages to the standard dialog handling.
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* dlg = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hWnd));
    // TRUE lets the system give the focus to the default control; an OnInitDialog that sets the
    // focus itself returns FALSE.
    return dlg ? dlg->OnInitDialog() : TRUE;
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    // An integer id travels in the pointer and must not be read as text. A real name is copied, so
    // the caller's string may go away. Null also counts as an id and is stored unchanged.
    if (IS_INTRESOURCE(lpszTemplateName))
        m_lpszTemplateName = lpszTemplateName;
    else
    {
        m_templateName = lpszTemplateName ? lpszTemplateName : "";
        m_lpszTemplateName = m_templateName.c_str();
    }
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = LOWORD(reinterpret_cast<uintptr_t>(lpszTemplateName));
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate)
{
}

CDialog::~CDialog()
{
    // Destroys the window only while it still belongs to this object. Overrides in derived classes
    // no longer run at this point.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

LPCDLGTEMPLATE CDialog::LoadTemplate() const
{
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(inst, m_lpszTemplateName, RT_DIALOG);
    if (!res)
        return nullptr;
    return static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(inst, res)));
}

BOOL CDialog::ExecuteDlgInit()
{
    // Data given in memory wins over the resource. A size of 0 counts as unknown, and SIZE_MAX / 2
    // is passed in its place.
    if (m_lpDialogInit)
        return win32::ExecuteDialogInit(m_hWnd, m_lpDialogInit,
                                        m_nDialogInitSize ? m_nDialogInitSize : SIZE_MAX / 2);
    if (!m_lpszTemplateName)
        return TRUE;
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(inst, m_lpszTemplateName, RT_DLGINIT);
    // Having no such resource is normal and counts as success.
    if (!res)
        return TRUE;
    const void* data = ::LockResource(::LoadResource(inst, res));
    return win32::ExecuteDialogInit(m_hWnd, data, ::SizeofResource(inst, res));
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst)
{
    // An object holds one window at a time, so a second creation is refused while the first lives.
    if (!lpDialogTemplate || m_hWnd)
        return FALSE;
    _AFX_OCC_DIALOG_INFO info;
    const DLGTEMPLATE* tmpl = lpDialogTemplate;
    COccManager* occ = afx::ModuleState().occManager;
    if (occ)
        tmpl = occ->PreCreateDialog(&info, lpDialogTemplate);
    // Set before the window exists, because OnInitDialog runs inside the create call and may
    // already end the dialog; setting these later would wipe out its result.
    m_nModalResult = -1;
    m_bContinueModal = TRUE;
    HookWindowCreate();
    HWND h =
        ::CreateDialogIndirectParamA(hInst, tmpl, pParentWnd ? pParentWnd->m_hWnd : nullptr, &AfxDlgProc, 0);
    UnhookWindowCreate();
    // Runs after a failed creation too, so that each PreCreateDialog has its counterpart.
    if (occ)
        occ->PostCreateDialog(&info);
    if (!h)
    {
        m_bContinueModal = FALSE;
        // A failed creation can leave the handle set, and the check at the top would then refuse
        // another try.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    if (IS_INTRESOURCE(lpszTemplateName))
        m_lpszTemplateName = lpszTemplateName;
    else
    {
        m_templateName = lpszTemplateName ? lpszTemplateName : "";
        m_lpszTemplateName = m_templateName.c_str();
    }
    // A null parent keeps the one given to the constructor.
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    LPCDLGTEMPLATE tmpl = LoadTemplate();
    if (!tmpl)
        return FALSE;
    const BOOL ok = CreateDlgIndirect(tmpl, m_pParentWnd, AfxGetResourceHandle());
    // A modeless dialog has no loop to keep going.
    m_bContinueModal = FALSE;
    return ok;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit)
{
    m_lpDialogInit = lpDialogInit;
    // Without a name ExecuteDlgInit does not search the resources for initial data belonging to
    // another template.
    m_lpszTemplateName = nullptr;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    const BOOL ok = CreateDlgIndirect(lpDialogTemplate, m_pParentWnd, AfxGetResourceHandle());
    m_bContinueModal = FALSE;
    return ok;
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd)
{
    // The memory stays locked until creation is over, because tmpl points into it.
    auto* tmpl = static_cast<LPCDLGTEMPLATE>(::GlobalLock(hDialogTemplate));
    const BOOL ok = CreateIndirect(tmpl, pParentWnd, nullptr);
    ::GlobalUnlock(hDialogTemplate);
    return ok;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit)
{
    // Only the pointers are stored; the caller must keep the template and its data alive until
    // DoModal has used them.
    m_lpDialogTemplate = lpDialogTemplate;
    m_lpDialogInit = lpDialogInit;
    m_lpszTemplateName = nullptr;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

HWND CDialog::PreModal()
{
    CWnd* parent = m_pParentWnd;
    if (!parent)
    {
        CWnd* main = AfxGetMainWnd();
        // The main window may be this very dialog, which cannot own itself.
        if (main && main != this && main->m_hWnd)
            parent = main;
    }
    // Goes up to the top-level window, since disabling just a child would leave the rest of its
    // frame open to input.
    return parent && parent->m_hWnd ? ::GetAncestor(parent->m_hWnd, GA_ROOT) : nullptr;
}

INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATE tmpl = m_lpDialogTemplate ? m_lpDialogTemplate : LoadTemplate();
    // -1 means that the dialog could not be shown, and differs from IDOK (1) and IDCANCEL (2).
    if (!tmpl)
        return -1;
    HWND parent = PreModal();
    // Remembers whether the owner was enabled. One that was already disabled, say by an outer
    // modal dialog, must stay so afterwards.
    const bool enableParent = parent && ::IsWindowEnabled(parent);
    if (enableParent)
        ::EnableWindow(parent, FALSE);
    m_bModal = true;
    INT_PTR result = -1;
    if (CreateDlgIndirect(tmpl, CWnd::FromHandle(parent), AfxGetResourceHandle()))
    {
        // False when OnInitDialog has already ended the dialog; the loop is then skipped and the
        // stored result returned.
        if (m_bContinueModal)
        {
            const DWORD flags = MLF_SHOWONIDLE | ((GetStyle() & DS_NOIDLEMSG) ? MLF_NOIDLEMSG : 0);
            RunModalLoop(flags);
        }
        result = m_nModalResult;
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // The owner is enabled before the dialog is destroyed. A disabled window cannot be activated,
    // so in the other order the system might bring a different program to the front.
    if (enableParent && ::IsWindow(parent))
        ::EnableWindow(parent, TRUE);
    if (parent && ::IsWindow(parent) && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(parent);
    if (m_hWnd)
        DestroyWindow();
    m_bModal = false;
    PostModal();
    return result;
}

void CDialog::EndDialog(int nResult)
{
    // Without a running loop, as in a modeless dialog, only the result is stored.
    if (m_bContinueModal)
        EndModalLoop(nResult);
    else
        m_nModalResult = nResult;
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
    // Initial data comes before the exchange: DDX_CBIndex can select entry 2 only once the combo
    // box has its strings.
    if (!ExecuteDlgInit())
        return FALSE;
    if (!UpdateData(FALSE))
        return FALSE;
    return TRUE;
}

void CDialog::OnOK()
{
    // When validation fails the dialog stays open, so that the user can correct the entry.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

// Skips UpdateData, so the dialog's variables keep the values from before the edits.
void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateInput(LPMSG lpMsg)
{
    // Only keyboard and mouse messages are of interest here; others go on to normal dispatch.
    if ((lpMsg->message < WM_KEYFIRST || lpMsg->message > WM_KEYLAST) &&
        (lpMsg->message < WM_MOUSEFIRST || lpMsg->message > WM_MOUSELAST))
        return FALSE;
    // IsDialogMessageA handles Tab, Enter, Esc and the arrow keys and dispatches the message
    // itself, so after TRUE it must not be dispatched again.
    return ::IsDialogMessageA(m_hWnd, lpMsg);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // The base class goes first, as the dialog handling would otherwise consume the keys.
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    return PreTranslateInput(pMsg);
}
