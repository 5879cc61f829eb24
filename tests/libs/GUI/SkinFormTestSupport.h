// Skinned forms on the headless display with the small form-skin fixture: forms at known screen
// places, input injected in screen coordinates, the window's own pixels.
#pragma once
#include "GFormSkin.h"
#include "GuiTestSupport.h"
#include "LoadSkin.h"
#include "SkinForm.h"
#include "SkinImageLoaderDouble.h"
#include "TApplication.h"

#include <memory>
#include <string>

namespace skinformtest
{

inline std::string FormSkinFixture()
{
    return std::string(BROVISTA_TEST_DATA) + "/libs/GUI/formskin/Form.skin";
}

// Fixture values: borders 4, title bar 20, menu bar 16, close button 14 wide, gap 2.
constexpr int kBorder = 4;
constexpr int kTitle = 20;
constexpr int kMenu = 16;

class SkinFormFixture : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_skin.reset(LoadFormSkin(FormSkinFixture().c_str()));
        ASSERT_NE(m_skin, nullptr);
    }
    void TearDown() override
    {
        GuiFixture::TearDown();
        m_skin.reset();
    }

    // Shows the form skinned at the screen bounds.
    template <class Form> void Put(Form& form, int left, int top, int width, int height)
    {
        ASSERT_TRUE(form.SetFormSkin(m_skin.get()));
        form.Show();
        Pump();
        // After showing: centred forms are placed when they first show.
        form.SetBounds(left, top, width, height);
        Pump();
    }

    void MoveTo(int x, int y)
    {
        m_display->InjectMouseMove(x, y);
        Pump();
    }
    void Down(int x, int y)
    {
        m_display->InjectButton(x, y, 1, true);
        Pump();
    }
    void Up(int x, int y)
    {
        m_display->InjectButton(x, y, 1, false);
        Pump();
    }
    void Click(int x, int y)
    {
        MoveTo(x, y);
        Down(x, y);
        Up(x, y);
    }
    static LRESULT Hit(SkinForm& form, int x, int y)
    {
        return SendMessageA(form.GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(x, y));
    }
    // 0xRRGGBB at window point (x, y) of the form, frame included.
    uint32_t WindowPixel(SkinForm& form, int x, int y)
    {
        Pump();
        raster::OwnedSurface s = win32::ReadWindowPixels(form.GetHandle());
        return PixelAt(s, x, y);
    }

    SkinImageLoaderDouble m_loader;
    std::unique_ptr<GFormSkin> m_skin;
};

// The colour a skin piece cut at sheet point (x, y) shows on screen.
inline uint32_t SheetColor(int x, int y)
{
    return SkinImageLoaderDouble::PixelOf(x, y) & 0xFFFFFFu;
}

} // namespace skinformtest
