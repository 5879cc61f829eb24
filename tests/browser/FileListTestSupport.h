// The file list tests' helpers: a headless display with a host window for the views, the
// platform clock held still (so that thumbnail ticks come only when a test moves it), the loader
// service, and the texts the views show.
#pragma once
#include "BrowserTestSupport.h"
#include "FileDesc.h"
#include "Headless.h"
#include "TFileListView.h"
#include "TWinControl.h"
#include "clock.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace browsertest
{

class ViewFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::SetEventClock([] { return win32::ClockMs(); });
        m_display = &display::UseHeadless();
        static const bool registered = []
        {
            WNDCLASSA wc{};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            wc.lpszClassName = "FileListTestHost";
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_host = CreateWindowExA(0, "FileListTestHost", "host", WS_POPUP | WS_VISIBLE, kHostX, kHostY, kHostW,
                                 kHostH, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_host, nullptr);
        SetActiveWindow(m_host);
        m_form = std::make_unique<TWinControl>(nullptr);
        m_form->SetBounds(0, 0, kHostW, kHostH);
        m_form->SetParentWindow(m_host);
        Pump();
    }
    void TearDown() override
    {
        m_form.reset();
        if (IsWindow(m_host))
            DestroyWindow(m_host);
        Pump();
    }

    // A view in the host, listing through NewFileDesc (or the factory given) once it is placed.
    TFileListView* MakeView(int x, int y, int w, int h, CreateFileDescFunc create = NewFileDesc)
    {
        auto* view = new TFileListView(m_form.get());
        view->SetBounds(x, y, w, h);
        view->SetParent(m_form.get());
        view->CreateDesc = create;
        view->InitColumns();
        return view;
    }

    void Pump()
    {
        MSG msg;
        for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            if (TWinControl::IsKeyMsg(msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Moves the clock by ms and runs what became due.
    void Tick(unsigned ms)
    {
        m_clock.Advance(ms);
        Pump();
    }

    // Host client coordinates of a point of a control.
    POINT ToHost(HWND window, int x, int y)
    {
        POINT p{x, y};
        MapWindowPoints(window, m_host, &p, 1);
        return p;
    }
    void ClickAt(HWND window, int x, int y, bool twice = false)
    {
        const POINT p = ToHost(window, x, y);
        for (int i = 0; i < (twice ? 2 : 1); ++i)
        {
            m_display->InjectMouseMove(kHostX + p.x, kHostY + p.y);
            m_display->InjectButton(kHostX + p.x, kHostY + p.y, 1, true);
            m_display->InjectButton(kHostX + p.x, kHostY + p.y, 1, false);
            Pump();
        }
        // A later click is no double click of this one.
        m_clock.Advance(2000);
    }
    void Key(UINT vk)
    {
        m_display->InjectKey(vk, true);
        Pump();
        m_display->InjectKey(vk, false);
        Pump();
    }

    // The names of the items as the view's window shows them, in its order.
    static std::vector<std::string> Shown(TFileListView* view, int column = 0)
    {
        std::vector<std::string> out;
        HWND h = view->GetHandle();
        const int n = int(SendMessageA(h, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
        {
            char text[512] = {};
            LVITEMA lvi{};
            lvi.iSubItem = column;
            lvi.pszText = text;
            lvi.cchTextMax = sizeof text;
            SendMessageA(h, LVM_GETITEMTEXTA, WPARAM(i), reinterpret_cast<LPARAM>(&lvi));
            out.push_back(text);
        }
        return out;
    }

    static constexpr int kHostX = 20;
    static constexpr int kHostY = 20;
    static constexpr int kHostW = 900;
    static constexpr int kHostH = 600;
    win32::ManualClock m_clock{5000000};
    display::Headless* m_display = nullptr;
    HWND m_host = nullptr;
    std::unique_ptr<TWinControl> m_form;
    ScopedLoaderSrv m_loader;
};

} // namespace browsertest
