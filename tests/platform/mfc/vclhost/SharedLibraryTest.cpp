// A shared library with its own CWinApp and dialog template, loaded into a VCL program: the
// dialog comes from the library's resources, and its tool tips work once the host's message loop
// hands its messages to the library's PreTranslateMessage.
// The VCL first: its names stand before the class library's macros.
#include "MfcTestSupport.h"
#include "TApplication.h"
#include "TForm.h"

#include <memory>
#include <string>

namespace
{

using mfctest::MfcFixture;

using ShowDialogFn = HWND (*)(HWND);
using PreTranslateFn = BOOL (*)(MSG*);
using StringFn = const char* (*)(UINT);
using HandleFn = HINSTANCE (*)();
using LastTipFn = const char* (*)(int*);
using HasAppFn = BOOL (*)();

// The caller names the function type, which must match the library's own signature because the
// cast checks nothing. A missing export gives null, which the tests assert against before they
// call.
template <class F> F Export(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(::GetProcAddress(module, name));
}

class SharedLibrary : public MfcFixture
{
  protected:
    void SetUp() override
    {
        MfcFixture::SetUp();
        m_module = ::LoadLibraryA(BROVISTA_MFC_TEST_MODULE);
        ASSERT_NE(m_module, nullptr) << BROVISTA_MFC_TEST_MODULE;
    }
    void TearDown() override
    {
        // The order matters. The form takes the library's dialog down with it as its child window,
        // then the base class runs the messages still queued, and only then may the library's code
        // be unloaded. The module is null here if SetUp could not load it.
        m_form.reset();
        MfcFixture::TearDown();
        if (m_module)
            ::FreeLibrary(m_module);
    }

    HMODULE m_module = nullptr;
    std::unique_ptr<TForm> m_form;
};

} // namespace

TEST_F(SharedLibrary, ShowsItsDialogFromItsOwnResourcesInsideAVclForm)
{
    auto showDialog = Export<ShowDialogFn>(m_module, "MfcModuleShowDialog");
    auto moduleString = Export<StringFn>(m_module, "MfcModuleString");
    auto moduleHandle = Export<HandleFn>(m_module, "MfcModuleResourceHandle");
    auto hasApp = Export<HasAppFn>(m_module, "MfcModuleHasApp");
    ASSERT_TRUE(showDialog && moduleString && moduleHandle && hasApp);

    EXPECT_TRUE(hasApp()) << "the library made its application object when it was loaded";
    // The library and the program each see their own resource handle: asked through the export it
    // is the library's module, asked directly from the test it is the program's.
    EXPECT_EQ(moduleHandle(), m_module);
    EXPECT_EQ(AfxGetResourceHandle(), ::GetModuleHandleA(nullptr));
    // Both modules have a string with the number 1 but with different text, so a lookup in the
    // wrong module shows at once.
    EXPECT_STREQ(moduleString(1), "First string of the module");
    CString own;
    ASSERT_TRUE(own.LoadString(1));
    EXPECT_STREQ(own, "First string of the program");

    m_form = std::make_unique<TForm>(Application);
    m_form->SetBounds(40, 40, 420, 200);
    m_form->Show();
    HWND dlg = showDialog(m_form->GetHandle());
    ASSERT_NE(dlg, nullptr);
    Pump();
    EXPECT_EQ(::GetParent(dlg), m_form->GetHandle());
    char text[64] = {};
    ::GetDlgItemTextA(dlg, 1001, text, sizeof text);
    // The library and the program both use template 200 with an item 1001, and only the text of
    // that item tells which template was taken.
    EXPECT_STREQ(text, "From the module's own template");
    // The program has a template 200 of its own; the library never takes it.
    CDialog programs(200);
    ASSERT_TRUE(programs.Create(200, CWnd::FromHandle(m_form->GetHandle())));
    ::GetDlgItemTextA(programs.m_hWnd, 1001, text, sizeof text);
    EXPECT_STREQ(text, "From the program's template");
    programs.DestroyWindow();
    if (const char* dir = std::getenv("BROVISTA_SHOTS"); dir && *dir)
        win32::SaveWindowPng(m_form->GetHandle(), std::string(dir) + "/mfc-module-dialog-in-vcl-form.png");
}

TEST_F(SharedLibrary, ToolTipsWorkThroughTheHostsPreTranslateCall)
{
    auto showDialog = Export<ShowDialogFn>(m_module, "MfcModuleShowDialog");
    auto preTranslate = Export<PreTranslateFn>(m_module, "MfcModulePreTranslateMessage");
    auto lastTip = Export<LastTipFn>(m_module, "MfcModuleLastTip");
    ASSERT_TRUE(showDialog && preTranslate && lastTip);

    m_form = std::make_unique<TForm>(Application);
    m_form->SetBounds(40, 40, 420, 200);
    m_form->Show();
    HWND dlg = showDialog(m_form->GetHandle());
    ASSERT_NE(dlg, nullptr);
    // The host's loop: every message passes the library first.
    int offered = 0;
    Application->OnMessage = [&](MSG& msg, bool& handled)
    {
        ++offered;
        // Setting handled keeps the application from dispatching a message that the library has
        // already dealt with.
        handled = preTranslate(&msg) != FALSE;
    };
    Application->ProcessMessages();
    RECT button{};
    ::GetWindowRect(::GetDlgItem(dlg, 1002), &button);
    // The centre of the button in screen coordinates, as GetWindowRect gives them: edges at 100
    // and 180 would make x 140. The pointer first stops three pixels to the left, so the second
    // call is a real movement.
    const int x = (button.left + button.right) / 2;
    const int y = (button.top + button.bottom) / 2;
    m_display->InjectMouseMove(x - 3, y);
    Application->ProcessMessages();
    m_display->InjectMouseMove(x, y);
    Application->ProcessMessages();
    // The tip shows after the initial delay.
    for (int i = 0; i < 20; ++i)
    {
        // Twenty steps of 100 ms move the test's clock on by two seconds without real waiting.
        // Messages are processed after each step, so that a timer which has come due can act
        // before the clock moves again.
        m_clock.Advance(100);
        Application->ProcessMessages();
    }
    int requests = 0;
    // The library's notification handler recorded this text, so it proves that the request for the
    // text reached the library, not merely that a window appeared.
    EXPECT_STREQ(lastTip(&requests), "Tip of the module button");
    EXPECT_GE(requests, 1);
    EXPECT_GT(offered, 0);
    HWND tip = ::FindWindowA(TOOLTIPS_CLASSA, nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(::IsWindowVisible(tip));
    if (const char* dir = std::getenv("BROVISTA_SHOTS"); dir && *dir)
        win32::SaveWindowPng(tip, std::string(dir) + "/mfc-module-tooltip.png");
    // The handler refers to locals of this test and to a function of the library, so it must not
    // outlive either.
    Application->OnMessage = nullptr;
}
