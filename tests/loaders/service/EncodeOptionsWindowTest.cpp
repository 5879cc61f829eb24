// The save options through the loader service with the dialog's real window: the dialog edits a
// copy of the registered options, which take its values only when it ends with OK.
#include "GImageLoaderTGA.h"
#include "GParamSet.h"
#include "Headless.h"
#include "LoaderSrv.h"
#include "ServiceTestSupport.h"
#include "TLoaderOptionsDlg.h"
#include "windows.h"

#include <vector>

using namespace service_test;

namespace
{

// The clicks the timer gives the dialog once it is up, in its client coordinates.
display::Headless* g_display = nullptr;
std::vector<POINT> g_clicks;
constexpr UINT kClickAfterMs = 20;
constexpr UINT kGuardAfterMs = 3000;

VOID CALLBACK ClickOnTheDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    HWND dialog = GetActiveWindow();
    for (POINT p : g_clicks)
    {
        ClientToScreen(dialog, &p);
        g_display->InjectMouseMove(p.x, p.y);
        g_display->InjectButton(p.x, p.y, 1, true);
        g_display->InjectButton(p.x, p.y, 1, false);
    }
}

// Ends a run the clicks did not end.
VOID CALLBACK CloseTheDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    PostMessageA(GetActiveWindow(), WM_CLOSE, 0, 0);
}

class EncodeOptionsWindow : public LoaderTest
{
  protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        g_display = &display::UseHeadless();
        TLoaderOptionsDlg::SetAnswerForTests(mrNone);
    }
    void TearDown() override
    {
        TLoaderOptionsDlg::SetAnswerForTests(mrOk);
        g_display = nullptr;
        LoaderTest::TearDown();
    }
};

TEST_F(EncodeOptionsWindow, TargaOptionsChangeOnlyOnOk)
{
    // The RLE check box, then OK or Cancel.
    const POINT rleBox = {24 + 8, 12 + 8};
    const POINT ok = {24 + 36, 40 + 12};
    const POINT cancel = {104 + 36, 40 + 12};
    for (bool confirm : {false, true})
    {
        SCOPED_TRACE(confirm ? "ok" : "cancel");
        GParamSet* registered = srv->GetEncodeOptions(ImageFormatTGA);
        ASSERT_NE(registered, nullptr);
        registered->SetInt("Compression", 0);
        g_clicks = {rleBox, confirm ? ok : cancel};
        const UINT_PTR click = SetTimer(nullptr, 0, kClickAfterMs, ClickOnTheDialog);
        const UINT_PTR guard = SetTimer(nullptr, 0, kGuardAfterMs, CloseTheDialog);
        EXPECT_TRUE(srv->ShowEncodeOptions(ImageFormatTGA, nullptr));
        KillTimer(nullptr, click);
        KillTimer(nullptr, guard);
        int compression = -1;
        ASSERT_TRUE(srv->GetEncodeOptions(ImageFormatTGA)->GetInt("Compression", compression));
        EXPECT_EQ(compression, confirm ? 1 : 0);
    }
}

} // namespace
