// Shared by the window-system tests: a headless display, windows whose procedure records every
// message and can be given answers of its own, and a message loop to run.
#pragma once
#include "Headless.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace wndtest
{

struct Record
{
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A window's own answer to a message; nullopt leaves the message to DefWindowProc.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// Every message the recording windows got, in order (of all threads; guarded inside).
std::vector<Record> Records();
void ClearRecords();
// The answers of one window.
void SetHandler(HWND hwnd, Handler handler);

// The recording class: no background brush, the arrow cursor. The other one has a white
// (COLOR_WINDOW) background and double clicks.
constexpr const char* kRecordClass = "WndTestRecord";
constexpr const char* kWhiteClass = "WndTestWhite";

class WindowFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    HWND Make(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = nullptr,
              const char* cls = kRecordClass, DWORD exStyle = 0);
    // Runs the calling thread's queue until it is empty.
    void Pump();
    // The recorded messages of the window (all windows when null), of these kinds (all when
    // empty), in order.
    std::vector<Record> Of(HWND hwnd, const std::set<UINT>& kinds = {}) const;
    std::vector<UINT> Numbers(HWND hwnd, const std::set<UINT>& kinds = {}) const;

    display::Headless* m_display = nullptr;
    std::vector<HWND> m_windows;
};

// A pixel of a surface (0xRRGGBB, alpha dropped); 0xFF000000 outside it.
uint32_t PixelAt(const raster::Surface& s, int x, int y);

} // namespace wndtest
