// Shared by the toolkit's tests: a headless display with a clock the test moves, a plain VCL
// form at a known screen place to dock components in, input injected in the form's client
// coordinates, a message loop and the form's pixels.
#pragma once
#include "Headless.h"
#include "TForm.h"
#include "raster/Surface.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace guitest
{

class GuiFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    void Pump();
    void Move(int x, int y) { m_display->InjectMouseMove(kHostX + x, kHostY + y); }
    void Press(int x, int y, int button = 1)
    {
        m_display->InjectButton(kHostX + x, kHostY + y, button, true);
    }
    void Release(int x, int y, int button = 1)
    {
        m_display->InjectButton(kHostX + x, kHostY + y, button, false);
    }
    // The host's pixels once everything is painted; 0xRRGGBB at client x, y.
    raster::OwnedSurface Shot();
    static uint32_t PixelAt(const raster::Surface& s, int x, int y);
    // Writes the pixels into the folder BROVISTA_SHOTS names, when it is set.
    void Save(const raster::Surface& s, const std::string& name) const;

    static constexpr int kHostX = 100;
    static constexpr int kHostY = 80;
    static constexpr int kHostW = 320;
    static constexpr int kHostH = 240;

    win32::ManualClock m_clock{3000000};
    display::Headless* m_display = nullptr;
    std::unique_ptr<TForm> m_host;
};

} // namespace guitest
