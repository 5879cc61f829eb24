// Shared by the input tests: a headless display, a clock the test moves, windows that log the
// messages they get, and a message loop to run.
#pragma once
#include "Headless.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace inputtest
{

struct Logged
{
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// How the test windows answer; unset entries take the default handling.
struct Behaviour
{
    std::function<LRESULT(POINT screen)> hitTest;
    LRESULT mouseActivate = 0;
    LPCSTR cursor = IDC_ARROW; // set on WM_SETCURSOR
};

std::vector<Logged>& Log();
std::map<HWND, Behaviour>& Behaviours();

constexpr const char* kPlainClass = "InputTestPlain";
constexpr const char* kDoubleClickClass = "InputTestDbl";

class InputFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // A window at screen (x, y) of w x h; popups have no frame, so the client area is the window.
    HWND Make(int x, int y, int w, int h, const char* cls = kPlainClass, DWORD style = WS_POPUP | WS_VISIBLE,
              HWND parent = nullptr, DWORD exStyle = 0);
    // Runs the calling thread's message loop until nothing is left (TranslateMessage included).
    void Pump();
    // The logged messages of these kinds (all when empty), then forgets the whole log.
    std::vector<Logged> Take(const std::set<UINT>& kinds = {});
    // The logged messages of one window and kind.
    std::vector<Logged> Of(HWND hwnd, UINT msg) const;
    // Starts with no active window and no focus, as a program that has not been activated yet.
    void StartInactive();

    void Move(int x, int y) { m_display->InjectMouseMove(x, y); }
    void Press(int x, int y, int button = 1) { m_display->InjectButton(x, y, button, true); }
    void Release(int x, int y, int button = 1) { m_display->InjectButton(x, y, button, false); }
    void Click(int x, int y, int button = 1)
    {
        Press(x, y, button);
        Release(x, y, button);
    }
    // What the display shows of the top-level window once its pending paint is done.
    raster::OwnedSurface Presented(HWND top)
    {
        UpdateWindow(top);
        Pump();
        raster::OwnedSurface shown;
        EXPECT_TRUE(m_display->CopyPresentedPixels(win32::NativeIdOfWindow(top), shown));
        return shown;
    }

    win32::ManualClock m_clock{2000000};
    display::Headless* m_display = nullptr;
    std::vector<HWND> m_windows;
};

} // namespace inputtest
