// Shared by the list box and combo box tests: a parent window that records the notifications and
// owner-draw records its controls send and answers them through hooks the test sets.
#pragma once
#include "InputTestSupport.h"
#include "ParentClassSupport.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace listtest
{

// Gives list control tests a live parent window whose messages they can inspect and steer. SetUp
// publishes the fixture through Current() and then creates the parent, so ParentProc, a plain
// callback with no object of its own, can find it. ParentProc records what the controls send and
// takes its answers from the hooks, or from fixed defaults where a hook is empty. Tests send input
// with Tap, then read codes through Commands and pixels through Shot, which both pump messages
// first.
class ListFixture : public inputtest::InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        Current() = this;
        ASSERT_TRUE(parenttest::RegisterParentClass("ListTestParent", ParentProc,
                                                    reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)));
        m_parent = Make(0, 0, 320, 300, "ListTestParent");
        SetForegroundWindow(m_parent);
        Pump();
        Take();
    }
    void TearDown() override
    {
        // Dropped before the base teardown, because the hook may capture locals of a test body
        // that has already ended.
        m_onCommand = nullptr;
        InputFixture::TearDown();
        // Cleared last, so messages arriving during the base teardown still find the fixture;
        // later ones go to DefWindowProcA.
        Current() = nullptr;
    }

    void Tap(UINT vk, const std::string& text = {})
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
        Pump();
    }
    // The notification codes a control sent since the last call.
    std::vector<int> Commands(HWND from)
    {
        Pump();
        std::vector<int> out;
        for (const auto& c : m_commands)
            if (c.first == from)
                out.push_back(c.second);
        // Empties the whole record, including codes from other controls: after Commands(a), codes
        // b had sent by then are gone.
        m_commands.clear();
        return out;
    }
    // What a window shows now, painted first.
    raster::OwnedSurface Shot(HWND hwnd)
    {
        Pump();
        return win32::ReadWindowPixels(hwnd);
    }
    static COLORREF PixelRgb(const raster::Surface& s, int x, int y)
    {
        // RGB() leaves the top byte zero, so this value equals no real colour and
        // HasColourOtherThan counts a point outside the surface as different.
        if (x < 0 || y < 0 || x >= s.width || y >= s.height)
            return 0xFF000000u;
        uint32_t p = s.Row(y)[x];
        // Pixels keep red in bits 16 to 23, while COLORREF keeps it lowest: 0xFF8000 becomes
        // 0x0080FF.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // The right and bottom edges are exclusive, and an empty area gives false.
    static bool HasColourOtherThan(const raster::Surface& s, int x0, int y0, int w, int h, COLORREF colour)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (PixelRgb(s, x, y) != colour)
                    return true;
        return false;
    }
    // Kept for looking at: the test's output folder.
    static void SaveShot(HWND hwnd, const std::string& name)
    {
        const char* dir = std::getenv("BROVISTA_SHOT_DIR");
        if (dir && *dir)
            win32::SaveWindowPng(hwnd, std::string(dir) + "/" + name);
    }

    HWND m_parent = nullptr;
    std::vector<std::pair<HWND, int>> m_commands;
    std::function<void(HWND, int)> m_onCommand;
    std::function<void(MEASUREITEMSTRUCT&)> m_measure;
    std::function<int(const COMPAREITEMSTRUCT&)> m_compare;
    std::function<LRESULT(WPARAM, LPARAM)> m_vkeyToItem;
    std::function<LRESULT(WPARAM, LPARAM)> m_charToItem;
    // Copies outlive the message, but the hDC inside them is only good for drawing while
    // WM_DRAWITEM is handled.
    std::vector<DRAWITEMSTRUCT> m_draws;
    std::vector<DELETEITEMSTRUCT> m_deletes;
    std::vector<MEASUREITEMSTRUCT> m_measures;
    int m_compares = 0;
    HBRUSH m_ctlColor = nullptr;

  private:
    static ListFixture*& Current()
    {
        static ListFixture* current = nullptr;
        return current;
    }
    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        ListFixture* f = Current();
        if (f)
        {
            switch (msg)
            {
            case WM_COMMAND:
                f->m_commands.emplace_back(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
                // The code is recorded first, so a hook that looks at m_commands already finds it
                // there.
                if (f->m_onCommand)
                    f->m_onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
                return 0;
            case WM_MEASUREITEM:
            {
                auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
                if (f->m_measure)
                    f->m_measure(*mis);
                // Stored after the hook has run, so the record holds the sizes the control
                // receives.
                f->m_measures.push_back(*mis);
                return TRUE;
            }
            case WM_COMPAREITEM:
                ++f->m_compares;
                // With no hook, 0 reports the two items as equal.
                return f->m_compare ? f->m_compare(*reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)) : 0;
            case WM_DRAWITEM:
                f->m_draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
                return TRUE;
            case WM_DELETEITEM:
                f->m_deletes.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
                return TRUE;
            case WM_VKEYTOITEM:
                // -1 tells the list box to carry out its default action for the key.
                return f->m_vkeyToItem ? f->m_vkeyToItem(wParam, lParam) : -1;
            case WM_CHARTOITEM:
                return f->m_charToItem ? f->m_charToItem(wParam, lParam) : -1;
            case WM_CTLCOLORLISTBOX:
                if (f->m_ctlColor)
                    return reinterpret_cast<LRESULT>(f->m_ctlColor);
                break;
            default:
                break;
            }
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
};

} // namespace listtest
