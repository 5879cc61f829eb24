// The clipboard of layers between two running copies on an X server: one copies a deformed
// object, the other, a second process of this test program, pastes it through the CLIPBOARD
// selection and reports what it got.
#include "Clipboard.h"
#include "Object.h"
#include "OracleTools.h"
#include "PeerProcess.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "XvfbFixture.h"

#include "X11.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{

constexpr const char* kRoleVar = "BROVISTA_LAYER_CLIP_ROLE";
// The test programs' sandbox clears DISPLAY, so the server's name travels in a variable of ours.
constexpr const char* kDisplayVar = "BROVISTA_LAYER_CLIP_DISPLAY";

// Answers the other process's selection requests while the test waits for its report.
class Pump
{
  public:
    explicit Pump(display::Driver& d)
        : m_thread(
              [this, &d]
              {
                  while (!m_stop)
                  {
                      d.Wait(20);
                      display::Event e;
                      while (d.Poll(e))
                      {
                      }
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

uint64_t Hash(const PixMapARGB32* map)
{
    if (!map)
        return 0;
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < map->GetHeight(); ++y)
        for (int x = 0; x < map->GetWidth(); ++x)
            h = (h ^ *map->GetPixelPtr(x, y)) * 1099511628211ull;
    return h;
}

// Everything a paste carries over, the corners taken from the layer's own position.
std::string Describe(const BV::Layer& layer, const GString& file, const GPoint& from)
{
    std::ostringstream out;
    out << layer.GetWidth() << "x" << layer.GetHeight() << " mix " << int(layer.GetMixOp())
        << " transparency " << layer.GetTransparency() << " pixels " << Hash(layer.GetPixels());
    if (const PixMapARGB32* undeformed = layer.GetUndeformedPixels())
    {
        out << " undeformed " << undeformed->GetWidth() << "x" << undeformed->GetHeight() << " "
            << Hash(undeformed) << " corners";
        for (const P2D& c : layer.GetDeformation().corners)
            out << " " << c.x - layer.GetPosition().x << "," << c.y - layer.GetPosition().y;
    }
    out << " from " << file.GetData() << " at " << from.x << "," << from.y;
    return out.str();
}

} // namespace

// On the test program's shared Xvfb.
class ClipboardX11 : public testenv::XvfbFixture
{
};

TEST_F(ClipboardX11, ALayerCopiedInOneProcessPastesInAnother)
{
    testenv::UsePixelMemory();
    auto driver = display::X11::Open(DisplayName().c_str());
    ASSERT_NE(driver, nullptr);
    display::X11* ours = driver.get();
    display::SetDriver(std::move(driver));
    win32::clipboard::Reset();
    {
        Clipboard clipboard;
        BV::Picture picture(GPoint(60, 40));
        picture.SetFileName("/home/user/holiday.jpg");
        auto* object = new BV::Object(GPoint(12, 7), GPoint(9, 6), &picture);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x)
            {
                const uint32_t alpha = uint32_t(20 + x * 20);
                *object->GetPixels()->GetPixelPtr(x, y) = alpha << 24 | uint32_t(y * 0x030507 + x);
            }
        ASSERT_TRUE(picture.InsertLayer(object, -1));
        ASSERT_TRUE(picture.SetCurrentLayer(1));
        LayerDeformation d = object->GetDeformation();
        d.SetCorners(0, P2D(13, 7), P2D(22, 8), P2D(21, 15), P2D(12, 13));
        ASSERT_TRUE(object->ApplyDeformation(d, true));
        object->SetPosition(d.GetBounds().GetTopLeft(), false);
        object->SetMixOp(PixMapARGB32::MixMultiplication);
        object->SetTransparency(25);
        ASSERT_TRUE(clipboard.Copy(&picture));
        EXPECT_TRUE(ours->OwnsClipboard());
        const std::string expected = Describe(*object, "/home/user/holiday.jpg", GPoint(0, 0));

        Pump answering(*ours);
        testenv::PeerProcess peer("ClipboardX11Peer.PastesWhatTheOtherCopied", kRoleVar, "paste",
                                  {{kDisplayVar, DisplayName()}});
        ASSERT_TRUE(peer.Started());
        EXPECT_EQ(peer.Expect("pasted", 60000), expected);
    }
    // The clipboard is left empty for the tests after this one.
    win32::clipboard::Reset();
    display::SetDriver(nullptr);
    unlink(win32::clipboard::SharedFilePath().c_str());
}

TEST(ClipboardX11Peer, PastesWhatTheOtherCopied)
{
    if (!std::getenv(kRoleVar))
        GTEST_SKIP()
            << "runs only as the second process of ClipboardX11.ALayerCopiedInOneProcessPastesInAnother";
    testenv::UsePixelMemory();
    const char* name = std::getenv(kDisplayVar);
    auto driver = name ? display::X11::Open(name) : nullptr;
    if (!driver)
    {
        testenv::PeerReport("failed: no display");
        FAIL();
    }
    display::SetDriver(std::move(driver));
    {
        Clipboard clipboard;
        BV::Picture picture(GPoint(10, 10));
        ClipboardBitmapSourceInfo info;
        std::unique_ptr<BV::Object> object(clipboard.Paste(&picture, info));
        testenv::PeerReport(object ? "pasted " + Describe(*object, info.sourceFile, info.sourcePosition)
                                   : "pasted nothing");
    }
    display::SetDriver(nullptr);
}
