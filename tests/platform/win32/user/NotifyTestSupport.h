// Shared by the common control tests: a parent window that records the WM_NOTIFY codes its
// controls send (with the item they name) and answers them through a hook the test sets.
#pragma once
#include "InputTestSupport.h"
#include "ParentClassSupport.h"
#include "Png.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace notifytest
{

struct Notice
{
    HWND from;
    UINT code;
    int item;  // the record's item for the controls that name one, else -1
    int value; // a number the record carries (a width, an order), else 0
};

class NotifyFixture : public inputtest::InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        Current() = this;
        ASSERT_TRUE(parenttest::RegisterParentClass("NotifyTestParent", ParentProc,
                                                    reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)));
        m_parent = Make(0, 0, 360, 300, "NotifyTestParent");
        SetForegroundWindow(m_parent);
        Pump();
        Take();
    }
    void TearDown() override
    {
        m_answer = nullptr;
        m_decode = nullptr;
        m_drawItem = nullptr;
        InputFixture::TearDown();
        Current() = nullptr;
    }

    // The codes sent since the last call (all senders), then forgets them.
    std::vector<UINT> Codes()
    {
        std::vector<UINT> out;
        for (const Notice& n : m_notices)
            out.push_back(n.code);
        m_notices.clear();
        return out;
    }
    void ClientClick(HWND hwnd, int x, int y)
    {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        m_clock.Advance(1000);
        Click(pt.x, pt.y);
        Pump();
    }
    void ClientMove(HWND hwnd, int x, int y)
    {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        Move(pt.x, pt.y);
        Pump();
    }
    void ClientPress(HWND hwnd, int x, int y, bool down)
    {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        if (down)
            Press(pt.x, pt.y);
        else
            Release(pt.x, pt.y);
        Pump();
    }
    void Tap(UINT vk, bool ctrl = false, bool shift = false)
    {
        if (ctrl)
            m_display->InjectKey(VK_CONTROL, true);
        if (shift)
            m_display->InjectKey(VK_SHIFT, true);
        m_display->InjectKey(vk, true);
        m_display->InjectKey(vk, false);
        if (shift)
            m_display->InjectKey(VK_SHIFT, false);
        if (ctrl)
            m_display->InjectKey(VK_CONTROL, false);
        Pump();
    }
    static uint32_t Pixel(const raster::Surface& s, int x, int y) { return s.Row(y)[x] & 0xFFFFFFu; }
    static uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
    // Kept for looking at when BROVISTA_SHOT_DIR names a folder.
    static void SaveShot(const raster::Surface& s, const std::string& name)
    {
        const char* dir = std::getenv("BROVISTA_SHOT_DIR");
        if (dir && *dir)
            display::SavePng(s, std::string(dir) + "/" + name, display::PngAlpha::Opaque);
    }

    HWND m_parent = nullptr;
    std::vector<Notice> m_notices;
    std::function<LRESULT(NMHDR*)> m_answer;         // the parent's answer; 0 when unset
    std::function<Notice(NMHDR*)> m_decode;          // reads item and value out of a record
    std::function<void(DRAWITEMSTRUCT&)> m_drawItem; // WM_DRAWITEM

  private:
    static NotifyFixture*& Current()
    {
        static NotifyFixture* current = nullptr;
        return current;
    }
    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        NotifyFixture* f = Current();
        if (f && msg == WM_NOTIFY)
        {
            auto* nm = reinterpret_cast<NMHDR*>(lParam);
            Notice n = f->m_decode ? f->m_decode(nm) : Notice{};
            n.from = nm->hwndFrom;
            n.code = nm->code;
            f->m_notices.push_back(n);
            return f->m_answer ? f->m_answer(nm) : 0;
        }
        if (f && msg == WM_DRAWITEM && f->m_drawItem)
        {
            f->m_drawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
};

} // namespace notifytest
