// The dialog template of the tests: every kind of control the library's dialogs wrap, and the
// dialog class that fills it in OnInitDialog and ties its items to control objects.
#pragma once
#include "afxwin.h"
#include "dialogs/dlgtemplatebuilder.h"

#include <string>

namespace mfctest
{

using win32::dlg::DialogTemplateBuilder;
using win32::dlg::ItemClass;

// MakeTemplate and DoDataExchange meet through these numbers: an item tied to a member must be in
// the template under the same one.
enum
{
    IDC_LABEL = 1000,
    IDC_NAME = 1001,
    IDC_CHOICE = 1002,
    IDC_ITEMS = 1003,
    IDC_PROGRESS = 1004,
};

// Every kind of control the dialogs of the library wrap.
inline DialogTemplateBuilder MakeTemplate()
{
    // Positions and sizes in a template are dialog units, which scale with the dialog font, not
    // pixels.
    DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 200, 130, "Controls");
    const DWORD child = WS_CHILD | WS_VISIBLE;
    t.Add(ItemClass::Static, child | SS_LEFT, 7, 7, 120, 10, IDC_LABEL, "Label");
    t.Add(ItemClass::Edit, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 20, 120, 14, IDC_NAME, "");
    // The height of a drop-down combo box includes its opened list, so 38 + 60 = 98 does not
    // collide with the list box at 56 while the list is closed.
    t.Add(ItemClass::ComboBox, child | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 38, 120, 60,
          IDC_CHOICE);
    t.Add(ItemClass::ListBox, child | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | WS_VSCROLL, 7, 56, 120, 40,
          IDC_ITEMS);
    // Not one of the predefined dialog classes, so it is named by its window class, which must be
    // registered before the dialog is created.
    t.Add(PROGRESS_CLASSA, child | WS_BORDER, 7, 100, 120, 10, IDC_PROGRESS);
    t.Add(ItemClass::Button, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 140, 7, 50, 14, IDOK, "OK");
    t.Add(ItemClass::Button, child | WS_TABSTOP | BS_PUSHBUTTON, 140, 24, 50, 14, IDCANCEL, "Cancel");
    return t;
}

class CControlsDlg : public CDialog
{
  public:
    // The window is only created later, so the memory behind t has to stay valid until then.
    explicit CControlsDlg(LPCDLGTEMPLATE t) { InitModalIndirect(t); }

    // The first pass ties each control's window to its member. DDX_Text copies between m_text and
    // the edit, in the direction pDX gives.
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_LABEL, m_label);
        DDX_Control(pDX, IDC_NAME, m_name);
        DDX_Control(pDX, IDC_CHOICE, m_choice);
        DDX_Control(pDX, IDC_ITEMS, m_items);
        DDX_Control(pDX, IDC_PROGRESS, m_progress);
        DDX_Control(pDX, IDOK, m_ok);
        DDX_Text(pDX, IDC_NAME, m_text);
    }
    BOOL OnInitDialog() override
    {
        // Must come first: it runs DoDataExchange, and until then the members have no window to
        // act on. That pass also writes the empty m_text into the edit, which would wipe a name
        // set earlier.
        CDialog::OnInitDialog();
        subclassedAtInit = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_NAME)) == &m_name;
        m_label.SetWindowText("Pick a colour and a fruit");
        for (const char* c : {"Red", "Green", "Blue"})
            m_choice.AddString(c);
        // Neither list has a sort style, so indexes follow the order of insertion: 1 is Green
        // here, and 2 is Cherry below.
        m_choice.SetCurSel(1);
        for (const char* f : {"Apple", "Banana", "Cherry"})
            m_items.AddString(f);
        m_items.SetCurSel(2);
        m_progress.SetRange(0, 100);
        m_progress.SetPos(60);
        // Changes the control alone; m_text keeps its old value until an exchange in the saving
        // direction.
        m_name.SetWindowText("Grüße");
        return TRUE;
    }

    CStatic m_label;
    CEdit m_name;
    CComboBox m_choice;
    CListBox m_items;
    CProgressCtrl m_progress;
    CButton m_ok;
    CString m_text;
    bool subclassedAtInit = false;
};

} // namespace mfctest
