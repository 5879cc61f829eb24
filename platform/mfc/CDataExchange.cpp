/*
 * Moves values between dialog controls and variables, in the direction given by
 * m_bSaveAndValidate: TRUE reads the controls, FALSE fills them. The DDX functions first look up
 * their control with PrepareCtrl, which remembers it so that Fail can put the focus there. A
 * failure leaves by exception, so the exchanges after it do not run.
 */
#include "CDataExchange.h"

#include "AfxGlobals.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CUserException, CException)

void AFXAPI AfxThrowUserException()
{
    // Thrown as a pointer, so a handler must catch a pointer to CUserException or to one of its
    // bases.
    throw new CUserException;
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!h)
    {
        CString text;
        text.Format("The dialog has no control with the id %d.", nIDC);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        AfxThrowUserException();
    }
    // Reached only with a real handle, so callers need no null test of their own.
    m_hWndLastControl = h;
    return h;
}

void CDataExchange::Fail()
{
    if (m_hWndLastControl)
        ::SetFocus(m_hWndLastControl);
    AfxThrowUserException();
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // The exchange runs again on later UpdateData calls, in both directions, and by then the
    // control is already tied.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h))
    {
        AfxMessageBox("A dialog control could not be tied to its object.", MB_ICONEXCLAMATION);
        AfxThrowUserException();
    }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        CWnd::FromHandle(h)->GetWindowText(value);
    else
        ::SetWindowTextA(h, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        CString text;
        CWnd::FromHandle(h)->GetWindowText(text);
        // strtol skips leading blanks but stops at trailing ones, so "42 " would be refused
        // without the trim.
        text.Trim();
        char* end = nullptr;
        const long v = std::strtol(text, &end, 10);
        // Any leftover character is an error: "12a" stops at the a. Empty text needs its own test,
        // because strtol stops at its terminator and would give a valid-looking 0.
        if (text.IsEmpty() || (end && *end))
        {
            AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
            // Does not return, so value keeps its old number.
            pDX->Fail();
        }
        value = static_cast<int>(v);
    }
    else
    {
        CString text;
        text.Format("%d", value);
        ::SetWindowTextA(h, text);
    }
}

// The value is the check state: 0 clear, 1 checked, 2 undetermined for three-state buttons.
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// An index of -1 means no selection, in both directions.
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(h, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
