// The default tracking and maximising limits: a maximised window's border lies outside the work
// area while its caption stays on the screen; a pop-up without a caption covers the whole monitor.
#include "WindowTestSupport.h"

using namespace wndtest;

namespace
{

class MinMaxInfo : public WindowFixture
{
};

} // namespace

TEST_F(MinMaxInfo, DefaultsPutTheBorderOutsideTheWorkAreaButNotTheCaption)
{
    const int frame = GetSystemMetrics(SM_CXFRAME), dlg = GetSystemMetrics(SM_CXDLGFRAME);
    const int border = GetSystemMetrics(SM_CXBORDER);
    struct Case
    {
        DWORD style;
        int edge;
        bool wholeScreen;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, frame, false},
        {WS_POPUP | WS_THICKFRAME, frame, true},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, dlg, false},
        {WS_POPUP | WS_BORDER, border, true},
        {WS_POPUP, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.style);
        HWND h = Make(50, 60, 300, 200, c.style);
        RECT work; // known once the display is in use
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        if (c.wholeScreen)
            work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        else
            ASSERT_LT(work.bottom - work.top, GetSystemMetrics(SM_CYSCREEN))
                << "the work area leaves out the panel";
        MINMAXINFO seen{};
        SetHandler(h,
                   [&seen](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT>
                   {
                       if (m == WM_GETMINMAXINFO)
                           seen = *reinterpret_cast<MINMAXINFO*>(l);
                       return std::nullopt;
                   });
        ShowWindow(h, SW_SHOWMAXIMIZED);
        EXPECT_EQ(seen.ptMaxPosition.x, work.left - c.edge);
        EXPECT_EQ(seen.ptMaxPosition.y, work.top - c.edge);
        EXPECT_EQ(seen.ptMaxSize.x, work.right - work.left + 2 * c.edge);
        EXPECT_EQ(seen.ptMaxSize.y, work.bottom - work.top + 2 * c.edge);
        RECT wr, cr;
        GetWindowRect(h, &wr);
        GetClientRect(h, &cr);
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        EXPECT_EQ(wr.top, work.top - c.edge);
        EXPECT_EQ(wr.bottom, work.bottom + c.edge);
        // The caption (or the client area) starts exactly on the work area's top edge.
        const int caption = (c.style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
        EXPECT_EQ(origin.y, work.top + caption);
        EXPECT_EQ(origin.x, work.left);
        DestroyWindow(h);
    }
}
