/*
 * Fills a CHOOSECOLORA in the constructor and hands it to ChooseColorA in DoModal, which writes
 * the picked colour back into the same structure.
 */
#include "CColorDialog.h"

#include "AfxGlobals.h"

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CDialog(static_cast<UINT>(0), pParentWnd)
{
    m_cc.lStructSize = sizeof m_cc;
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags & ~CC_ENABLEHOOK; // the chooser needs no hook of ours
    m_cc.rgbResult = clrInit;
    // Zero is black, which is where the chooser starts without CC_RGBINIT, so it needs no flag.
    if (clrInit)
        m_cc.Flags |= CC_RGBINIT;
}

COLORREF* PASCAL CColorDialog::GetSavedCustomColors()
{
    // Static, so that custom colours edited in one chooser are still there for the next one.
    static COLORREF colors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                  0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                  0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    return colors;
}

INT_PTR CColorDialog::DoModal()
{
    HWND parent = PreModal();
    m_cc.hwndOwner = parent;
    m_cc.hInstance = reinterpret_cast<HWND>(AfxGetResourceHandle());
    const BOOL ok = ::ChooseColorA(&m_cc);
    PostModal();
    return ok ? IDOK : IDCANCEL;
}
