// The clipboard on x11, against a private Xvfb: what we place is offered through the CLIPBOARD
// selection under the usual types, and what another X program offers is read as our formats.
#include "OracleTools.h"
#include "XvfbFixture.h"

#include "X11.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace
{

// Keeps a driver answering the selection while the test reads from the other side.
class Pump
{
  public:
    Pump(display::Driver& d, bool forward)
        : m_thread(
              [this, &d, forward]
              {
                  while (!m_stop)
                  {
                      d.Wait(20);
                      display::Event e;
                      while (d.Poll(e))
                          if (forward)
                              win32::clipboard::HandleDisplayEvent(e);
                  }
              })
    {
    }
    ~Pump()
    {
        m_stop = true;
        m_thread.join();
    }

  private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

HGLOBAL GlobalOf(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

} // namespace

// On the test program's shared Xvfb.
class ClipboardX11 : public testenv::XvfbFixture
{
};

TEST_F(ClipboardX11, SharedThroughTheClipboardSelection)
{
    auto ours = display::X11::Open(DisplayName().c_str());
    ASSERT_NE(ours, nullptr);
    display::X11* driver = ours.get();
    display::SetDriver(std::move(ours));
    auto other = display::X11::Open(DisplayName().c_str());
    ASSERT_NE(other, nullptr);
    win32::clipboard::Reset();

    const UINT block = RegisterClipboardFormatA("Brovista Layer 1.0");
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 1;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 32;
    std::string dib(reinterpret_cast<const char*>(&h), sizeof h);
    dib += std::string("\x11\x22\x33\x00", 4);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, GlobalOf(std::string("caf\xc3\xa9", 6)));
    SetClipboardData(CF_DIB, GlobalOf(dib));
    SetClipboardData(block, GlobalOf(std::string("L\0Y", 3)));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(driver->OwnsClipboard());

    // Our side handles its display events, as its message loop would, until it hears that it
    // lost the clipboard; then it reads (a loop reading events meanwhile would take the replies).
    auto ourEvents = std::make_unique<Pump>(*driver, true);
    {
        const std::vector<std::string> types = other->ClipboardTypes();
        for (const char* t : {"UTF8_STRING", "text/plain", "image/bmp", "Brovista Layer 1.0"})
            EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << t;
        std::string data;
        EXPECT_TRUE(other->ReadClipboard("UTF8_STRING", data));
        EXPECT_EQ(data, "caf\xc3\xa9");
        EXPECT_TRUE(other->ReadClipboard("Brovista Layer 1.0", data));
        EXPECT_EQ(data, std::string("L\0Y", 3));
        EXPECT_TRUE(other->ReadClipboard("image/bmp", data));
        ASSERT_EQ(data.size(), 14 + dib.size());
        EXPECT_EQ(data.substr(0, 2), "BM");
        EXPECT_EQ(data.substr(14), dib);
    }
    // The other program takes the clipboard: what we placed is gone.
    Pump answering(*other, false);
    {
        other->SetClipboardOffer({"UTF8_STRING"},
                                 [](const std::string&, std::string& d)
                                 {
                                     d = "from X";
                                     return true;
                                 });
        other->ClaimClipboard();
    }
    for (int i = 0; i < 500 && driver->OwnsClipboard(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ourEvents.reset();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(block)) << "ours is gone";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    CloseClipboard();
    win32::clipboard::Reset();
    display::SetDriver(nullptr);
}
