// Shared by the class library's tests: the headless display, a clock the test moves, and a loop
// that runs what the queue holds.
#pragma once
#include "Headless.h"
#include "afxwin.h"
#include "input.h"

#include <gtest/gtest.h>

namespace mfctest
{

class MfcFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::SetEventClock([] { return win32::ClockMs(); });
        m_display = &display::UseHeadless();
        win32::input::Reset();
    }
    void TearDown() override
    {
        win32::SetScriptedAnswers({});
        Pump();
        win32::input::Reset();
    }
    static void Pump()
    {
        MSG msg;
        for (int i = 0; i < 10000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            if (!AfxPreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
    }

    win32::ManualClock m_clock{3000000};
    display::Headless* m_display = nullptr;
};

} // namespace mfctest
