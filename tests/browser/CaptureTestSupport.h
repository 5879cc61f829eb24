// The screen capture's and the scanner import's tests on the headless display: a main window
// that passes its hot key and the import's messages on as the program's does, the import host
// filled with recorders of what would be opened and saved, and a clock the test moves.
#pragma once
#include "CaptureClass.h"
#include "GIniFile.h"
#include "Headless.h"
#include "ImportHost.h"
#include "Layer.h"
#include "MemSrv.h"
#include "PImport.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "ProgramFolders.h"
#include "TestEnv.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace capturetest
{

// What the host was asked to do.
struct Delivered
{
    // For an opened capture this is the picture itself; for a saved one it is an empty picture of
    // the same size.
    std::unique_ptr<BV::Picture> picture;
    // Set by openUntitledPicture only; saved, format and folder are set by saveCapture only.
    bool restore = false;
    bool saved = false;
    GImageFormat format = 0;
    std::string folder;
};

// Holds the surroundings that a capture or an import needs: memory service, display, main window,
// host and clock. A test makes the capture or import object itself and then moves things along
// with Pump or Tick; posted messages and timers wait until then.
class ImportFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Pictures take their pixels from the memory service.
        PixMapARGB32::SetMemSrv(&m_memory);
        PixChannel::SetMemSrv(&m_memory);
        // Input events take their time from the win32 clock, so that they agree with the time Tick
        // moves.
        display::SetEventClock([] { return win32::ClockMs(); });
        m_display = &display::UseHeadless();
        win32::input::Reset();
        static const bool registered = []
        {
            WNDCLASSA wc{};
            wc.lpfnWndProc = MainProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            wc.lpszClassName = "CaptureTestMain";
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        // Set before the window is made, because MainProc already receives messages during
        // CreateWindowExA and reaches the fixture only through this pointer.
        s_fixture = this;
        m_main = CreateWindowExA(0, "CaptureTestMain", "main", WS_POPUP | WS_VISIBLE, 40, 30, 500, 360,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_main, nullptr);
        SetForegroundWindow(m_main);
        g_importHost = ImportHost{};
        g_importHost.mainWindow = [this] { return m_main; };
        // The host takes over an opened picture, so the recorder owns it from here on.
        g_importHost.openUntitledPicture = [this](BV::Picture* picture, bool restore)
        {
            Delivered d;
            d.picture.reset(picture);
            d.restore = restore;
            delivered.push_back(std::move(d));
        };
        g_importHost.saveCapture = [this](BV::Picture* picture, GImageFormat format, const GFileName& folder)
        {
            Delivered d;
            // The capture frees its picture afterwards: a copy of its size is kept.
            d.picture = std::make_unique<BV::Picture>(GPoint(picture->GetWidth(), picture->GetHeight()));
            d.saved = true;
            d.format = format;
            d.folder = folder.GetData();
            delivered.push_back(std::move(d));
        };
        // Hands out 1, 2, 3 and so on within a test.
        g_importHost.nextUntitledNumber = [this] { return m_untitled++; };
        g_importHost.openPictureWindow = [this](BV::Picture* picture)
        {
            opened.emplace_back(picture);
            return true;
        };
        g_importHost.scanFinished = [this] { ++scanFinished; };
        g_importHost.restoreApplication = [this] { ++restored; };
        g_importHost.consoleLine = [this](const GString& text) { console.push_back(text.GetData()); };
        // A message box would wait for a user. The handler keeps its text and answers OK at once.
        win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                boxes.push_back(text ? text : "");
                return IDOK;
            });
        // The capture's settings start from nothing.
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        ASSERT_NE(ini, nullptr);
        m_ini = ini->GetFileName().GetData();
        // The folder is made so that settings can be written later, and a file left from an
        // earlier run is deleted.
        testenv::RunCommand("mkdir -p '" + m_ini.substr(0, m_ini.rfind('/')) + "'");
        std::remove(m_ini.c_str());
    }
    void TearDown() override
    {
        // The capture and the import go first, while the window and the host they use still exist.
        // What they store at their end is deleted with the ini file below.
        capture.reset();
        import.reset();
        win32::SetMessageBoxHandler(nullptr);
        win32::SetScriptedAnswers(nullptr);
        if (IsWindow(m_main))
            DestroyWindow(m_main);
        g_importHost = ImportHost{};
        // The Pump that follows may still dispatch messages; without the fixture MainProc hands
        // them to the default procedure.
        s_fixture = nullptr;
        Pump();
        win32::input::Reset();
        std::remove(m_ini.c_str());
        // The pictures are freed before the memory service that gave them their pixels is taken
        // away.
        delivered.clear();
        opened.clear();
        PixMapARGB32::SetMemSrv(nullptr);
        PixChannel::SetMemSrv(nullptr);
    }

    // Empties the queue, but stops after 100000 messages, so that a window that keeps causing new
    // ones cannot hang the test.
    void Pump()
    {
        MSG msg;
        for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // The clock moves in one step and the messages follow, so a timer's handler runs with the time
    // already at the end of the step.
    void Tick(unsigned ms)
    {
        m_clock.Advance(ms);
        Pump();
    }

    // The main window's share of the messages, as the program's window procedure has it.
    static LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        ImportFixture* f = s_fixture;
        // A hot key message may still be queued when the capture is gone, hence the check of the
        // pointer.
        if (f && msg == WM_HOTKEY && static_cast<int>(wParam) == CaptureClass::kHotkeyId && f->capture)
        {
            f->capture->OnHotkey();
            return 0;
        }
        if (f && msg == PImport::kImageMessage)
        {
            // Keeps whether the import accepted the image; without an import the entry is false.
            f->received.push_back(f->import && f->import->ReceiveDIB(msg, wParam, lParam));
            return 0;
        }
        // During a scan the import sees the message first, and the window still gives it its
        // default handling.
        if (f && f->scanning && f->import)
            f->import->ProcessEvent(msg, wParam, lParam);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    // Declared before the pictures, so it is destroyed after them.
    MemSrv m_memory;
    std::string m_ini;
    win32::ManualClock m_clock{5000000};
    display::Headless* m_display = nullptr;
    HWND m_main = nullptr;
    int m_untitled = 1;
    std::unique_ptr<CaptureClass> capture;
    std::unique_ptr<PImport> import;
    bool scanning = false;
    std::vector<Delivered> delivered;
    std::vector<std::unique_ptr<BV::Picture>> opened;
    std::vector<bool> received;
    std::vector<std::string> boxes;
    std::vector<std::string> console;
    int scanFinished = 0;
    int restored = 0;

    static inline ImportFixture* s_fixture = nullptr;
};

// The colour of a picture's pixel, 0xRRGGBB.
inline uint32_t PicturePixel(const BV::Picture& picture, int x, int y)
{
    // Masks off the alpha byte, so that an opaque 0xFF0AC81E compares as 0x0AC81E.
    return *picture.GetLayer(0)->GetPixels(false)->GetPixelPtr(x, y) & 0xFFFFFFu;
}

} // namespace capturetest
