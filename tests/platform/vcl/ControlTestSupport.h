// Shared by the control tests: a headless display with a plain platform window to host the
// controls (through ParentWindow), input injected into it, a message loop that offers keys to
// the controls first, and the host's pixels.
#pragma once
#include "Headless.h"
#include "TWinControl.h"
#include "raster/Surface.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <string>

namespace vcltest
{

class ControlFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the queue until it is empty, key messages offered to the controls first.
    void Pump();
    // The host's screen position is (kHostX, kHostY); these take host client coordinates.
    void Move(int x, int y) { m_display->InjectMouseMove(kHostX + x, kHostY + y); }
    void Press(int x, int y) { m_display->InjectButton(kHostX + x, kHostY + y, 1, true); }
    void Release(int x, int y) { m_display->InjectButton(kHostX + x, kHostY + y, 1, false); }
    void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
    }
    // A key pressed and released, the press handled before the release (as a person types).
    void Key(UINT vk)
    {
        m_display->InjectKey(vk, true);
        Pump();
        m_display->InjectKey(vk, false);
    }
    // The host's pixels once everything is painted (0xRRGGBB at host client x, y).
    raster::OwnedSurface Shot();
    uint32_t PixelAt(const raster::Surface& s, int x, int y) const;
    // Writes the pixels for a look into the folder BROVISTA_SHOTS names, if any; the path.
    std::string Save(const raster::Surface& s, const std::string& name) const;

    static constexpr int kHostX = 100;
    static constexpr int kHostY = 80;
    static constexpr int kHostW = 400;
    static constexpr int kHostH = 300;

    display::Headless* m_display = nullptr;
    HWND m_host = nullptr;
};

} // namespace vcltest
