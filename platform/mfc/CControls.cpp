// The run-time classes of the control wrappers and their owner drawing: a parent's WM_DRAWITEM
// and WM_MEASUREITEM reach the control's own DrawItem and MeasureItem.
#include "CButton.h"
#include "CComboBox.h"
#include "CDateTimeCtrl.h"
#include "CEdit.h"
#include "CHeaderCtrl.h"
#include "CListBox.h"
#include "CListCtrl.h"
#include "CProgressCtrl.h"
#include "CScrollBar.h"
#include "CSpinButtonCtrl.h"
#include "CStatic.h"
#include "CStatusBarCtrl.h"
#include "CTabCtrl.h"

// Registers the control classes for run-time type checks and routes reflected owner-draw messages.
// An OnChildNotify override passes itself to one of two templates, which call the control's
// DrawItem or MeasureItem and otherwise fall back to CWnd. Controls without an override here, such
// as CEdit, get only their run-time class from this code.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

namespace
{

// Owner drawing first; the rest of the reflected messages go through the map.
template <class T> BOOL DrawChild(T* control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM)
    {
        // For WM_DRAWITEM, lParam points to the DRAWITEMSTRUCT. T is the control's own class, and
        // where DrawItem is virtual, as in CComboBox, a derived override does the painting.
        control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // The result pointer may be null, when the sender wants no message result.
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    // The CWnd:: qualifier turns off virtual dispatch. A plain control->OnChildNotify would come
    // back to the override that called here and recurse without end.
    return control->CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// Adds measuring in front of DrawChild, so a message is tried as a measure request, then as a draw
// request, then by CWnd.
template <class T>
BOOL DrawAndMeasureChild(T* control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_MEASUREITEM)
    {
        control->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return DrawChild(control, message, wParam, lParam, pResult);
}

} // namespace

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return DrawChild(this, message, wParam, lParam, pResult);
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return DrawChild(this, message, wParam, lParam, pResult);
}

// Combo and list boxes take the measuring route because their item sizes come from MeasureItem;
// the other overrides here handle drawing only.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return DrawAndMeasureChild(this, message, wParam, lParam, pResult);
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return DrawAndMeasureChild(this, message, wParam, lParam, pResult);
}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return DrawChild(this, message, wParam, lParam, pResult);
}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return DrawChild(this, message, wParam, lParam, pResult);
}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return DrawChild(this, message, wParam, lParam, pResult);
}

BOOL CStatusBarCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return DrawChild(this, message, wParam, lParam, pResult);
}
