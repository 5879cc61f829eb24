// The application's message boxes, the main window, and the drawing wrappers.
#include "MfcTestSupport.h"

#include <string>
#include <vector>

namespace
{

using mfctest::MfcFixture;

// Records each message box request instead of opening a window, so nothing waits for a user. One
// call adds one entry to each vector, so the same index in all three describes the same box.
class CBoxApp : public CWinApp
{
  public:
    CBoxApp() : CWinApp("Box test") {}
    // The fixed IDRETRY shows where an answer came from: a real MB_OK box has no Retry button, so
    // IDRETRY from such a call can only come from here. The prompt becomes a std::string, so it
    // must not be null.
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override
    {
        shown.push_back(lpszPrompt);
        types.push_back(nType);
        ids.push_back(nIDPrompt);
        return IDRETRY;
    }
    std::vector<std::string> shown;
    std::vector<UINT> types;
    std::vector<UINT> ids;
};

} // namespace

TEST_F(MfcFixture, EveryMessageBoxOfTheModuleGoesThroughTheApplication)
{
    // Constructing the object is enough to make it the application that AfxGetApp returns.
    CBoxApp app;
    ASSERT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(app.m_pszAppName, "Box test");
    EXPECT_EQ(AfxMessageBox("Plain", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(AfxMessageBox(1, MB_OK), IDRETRY); // string 1 of the program's table
    CFileException e(CFileException::accessDenied, ERROR_ACCESS_DENIED, "/etc/shadow");
    e.ReportError(MB_ICONSTOP);
    EXPECT_EQ(app.shown, (std::vector<std::string>{"Plain", "First string of the program",
                                                   "Access to /etc/shadow was denied."}));
    EXPECT_EQ(app.types, (std::vector<UINT>{MB_RETRYCANCEL, MB_OK, MB_ICONSTOP}));
    // Index 1 is the second call, the one made with a string number; that number reaches the
    // application along with the loaded text.
    EXPECT_EQ(app.ids[1], 1u);

    // The main window is the application's.
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
    app.m_pMainWnd = &main;
    EXPECT_EQ(AfxGetMainWnd(), &main);
    // main is declared after app and is destroyed first, so the pointer is cleared while the
    // window still exists.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST_F(MfcFixture, SelectObjectGivesBackTheObjectSelectedBefore)
{
    CDC screen;
    // A DC from GetDC has to go back through ReleaseDC, so the wrapper detaches it at the end of
    // the test rather than deleting it.
    screen.Attach(::GetDC(nullptr));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    // Made compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap, and
    // a bitmap modelled on it would lose the colours read back below.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 8, 8));
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    ASSERT_NE(oldBitmap, nullptr);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = dc.SelectObject(&red);
    ASSERT_NE(oldPen, nullptr);
    EXPECT_NE(oldPen, &red);
    // A new DC starts with the stock black pen, which is no object of the program, so the handles
    // are compared and not the wrapper's address.
    EXPECT_EQ(oldPen->m_hObject, ::GetStockObject(BLACK_PEN));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    EXPECT_EQ(dc.SelectObject(&blue), &red) << "the program's own object comes back";
    dc.FillSolidRect(0, 0, 8, 8, RGB(10, 20, 30));
    dc.MoveTo(0, 2);
    // LineTo leaves out its end point, so the line covers x = 0 to 7 in row 2. Row 5 keeps the
    // fill colour.
    dc.LineTo(8, 2);
    EXPECT_EQ(dc.GetPixel(3, 2), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(3, 5), RGB(10, 20, 30));
    // The pens and the bitmap are destroyed before dc, and GDI objects must not be deleted while
    // selected, so the old ones go back in first.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBitmap);
    ::ReleaseDC(nullptr, screen.Detach());
    EXPECT_EQ(CDC::FromHandle(nullptr), nullptr);
}

TEST_F(MfcFixture, WaitCursorShowsTheWaitCursorForItsScope)
{
    // A known cursor is set first, so that the last check can tell that the destructor of
    // CWaitCursor restored it.
    HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    {
        CWaitCursor wait;
        EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(::GetCursor(), arrow);
}

namespace
{

// A dialog made in code, as the tree list's label editor is: a plain window of the class library
// with an edit inside, its keys through the dialog keyboard.
class CCodeDlg : public CDialog
{
  public:
    // Neither override calls the base class, so the dialog is not ended by Escape and is still
    // there for Enter.
    void OnCancel() override { cancelled = true; }
    void OnOK() override { confirmed = true; }
    bool cancelled = false;
    bool confirmed = false;
};

} // namespace

TEST_F(MfcFixture, DialogMadeInCodeWithoutATemplateTakesTheDialogKeys)
{
    CCodeDlg dlg;
    ASSERT_TRUE(dlg.CreateEx(0, AfxRegisterWndClass(0), "label", WS_POPUP | WS_VISIBLE, 10, 10, 120, 30,
                             nullptr, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 120, 30), &dlg, 101));
    edit.SetFocus();
    // The message is addressed to the edit, as a real key press would be with the focus there, and
    // handed over directly without passing through a queue. TRUE means it was consumed and must
    // not be dispatched.
    MSG esc{edit.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1, 0, {0, 0}};
    EXPECT_TRUE(dlg.PreTranslateMessage(&esc));
    EXPECT_TRUE(dlg.cancelled);
    MSG enter{edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
    EXPECT_TRUE(dlg.PreTranslateMessage(&enter));
    EXPECT_TRUE(dlg.confirmed);
    dlg.DestroyWindow();
    // Destroying the dialog destroys its child window too, and the child's wrapper must then let
    // go of the handle.
    EXPECT_EQ(edit.m_hWnd, nullptr);
}

TEST_F(MfcFixture, DialogTemplateLoadsFromTheModulesResources)
{
    CDialogTemplate t;
    ASSERT_TRUE(t.Load(200));
    CString face;
    WORD size = 0;
    ASSERT_TRUE(t.GetFont(face, size));
    EXPECT_STREQ(face, "MS Shell Dlg");
    EXPECT_EQ(size, 8);
    EXPECT_FALSE(CDialogTemplate().Load(4242));
}
