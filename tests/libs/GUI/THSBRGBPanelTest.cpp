// The six-bar panel: bar positions and previews for a triple, each bar moved by the user against
// the triple and colour it gives (white keeping its hue, a hue of 360), the gamma curves, and that
// only user input raises OnChange.
#include "THSBRGBPanel.h"
#include "ColorConv.h"
#include "GuiTestSupport.h"
#include "TColorBar.h"

#include <array>

namespace
{

using guitest::GuiFixture;

constexpr int kLeft = 10;
constexpr int kTop = 20;

class HSBRGBPanel : public GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_panel = new THSBRGBPanel(m_host.get());
        m_panel->SetBounds(kLeft, kTop, 192, 140);
        m_panel->SetParent(m_host.get());
        m_panel->OnChange = [this](TObject* sender)
        {
            EXPECT_EQ(sender, m_panel);
            ++m_changes;
        };
    }
    // What a press or drag step on the bar does, at a position a press cannot reach exactly.
    void Move(TColorBar* bar, int position)
    {
        bar->SetPosition(position);
        bar->OnChange(bar);
    }
    std::array<float, 3> Triple() const
    {
        std::array<float, 3> t{};
        m_panel->GetHSB(t[0], t[1], t[2]);
        return t;
    }
    std::array<int, 6> Positions() const
    {
        return {m_panel->GetRedBar()->GetPosition(),        m_panel->GetGreenBar()->GetPosition(),
                m_panel->GetBlueBar()->GetPosition(),       m_panel->GetHueBar()->GetPosition(),
                m_panel->GetSaturationBar()->GetPosition(), m_panel->GetBrightnessBar()->GetPosition()};
    }

    THSBRGBPanel* m_panel = nullptr; // owned by the host form
    int m_changes = 0;
};

TEST_F(HSBRGBPanel, StartsAtPureRed)
{
    EXPECT_EQ(m_panel->GetColorRef(), 0x0000FFu);
    EXPECT_EQ(Triple(), (std::array<float, 3>{0, 1, 1}));
    EXPECT_EQ(Positions(), (std::array<int, 6>{255, 0, 0, 0, 255, 255}));
    EXPECT_EQ(m_panel->GetRedBar()->GetLeft(), 6);
    EXPECT_EQ(m_panel->GetBrightnessBar()->GetLeft(), 164);
    EXPECT_EQ(m_panel->GetHueBar()->GetTop(), 12);
    EXPECT_EQ(m_panel->GetHueBar()->GetHeight(), 124);
}

TEST_F(HSBRGBPanel, SetHSBPlacesAndFillsTheBarsWithoutOnChange)
{
    struct Case
    {
        float h, s, b;
        uint32_t color;
        std::array<int, 6> positions;
    };
    const Case cases[] = {
        {120, 1, 1, 0x00FF00, {0, 255, 0, 85, 255, 255}},
        {240, 0.5f, 0.5f, 0x804040, {64, 64, 128, 170, 127, 127}},
        {359, 1, 1, 0x0400FF, {255, 0, 4, 255, 255, 255}},
        {358, 1, 1, 0x0800FF, {255, 0, 8, 254, 255, 255}},
        {360, 1, 1, 0x0000FF, {255, 0, 0, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        m_panel->SetHSB(c.h, c.s, c.b);
        EXPECT_EQ(m_panel->GetColorRef(), c.color) << c.h;
        EXPECT_EQ(Positions(), c.positions) << c.h;
    }
    EXPECT_EQ(m_changes, 0);

    m_panel->SetHSB(240, 0.5f, 0.5f);
    // Red bar entry i: the colour with its red byte i; hue bar entry 0 at hue 0; saturation bar
    // entry 0 grey; brightness bar entry 0 black and entry 255 the full-brightness colour.
    EXPECT_EQ(m_panel->GetRedBar()->Entries[200], 0x8040C8u);
    EXPECT_EQ(m_panel->GetGreenBar()->Entries[7], 0x800740u);
    EXPECT_EQ(m_panel->GetBlueBar()->Entries[1], 0x014040u);
    EXPECT_EQ(m_panel->GetHueBar()->Entries[0], RGBToColorRef(HSBToRGB(0, 0.5f, 0.5f)));
    EXPECT_EQ(m_panel->GetSaturationBar()->Entries[0], 0x808080u);
    EXPECT_EQ(m_panel->GetBrightnessBar()->Entries[0], 0u);
    EXPECT_EQ(m_panel->GetBrightnessBar()->Entries[255], RGBToColorRef(HSBToRGB(240, 0.5f, 1.0f)));
}

TEST_F(HSBRGBPanel, WhiteFromTheRgbBarsKeepsTheHue)
{
    m_panel->SetHSB(180, 1, 1); // cyan
    Move(m_panel->GetRedBar(), 255);
    EXPECT_EQ(m_panel->GetColorRef(), 0xFFFFFFu);
    EXPECT_EQ(Triple(), (std::array<float, 3>{180, 0, 1}));
    Move(m_panel->GetRedBar(), 254);
    EXPECT_EQ(m_panel->GetColorRef(), 0xFFFFFEu);
    EXPECT_FLOAT_EQ(Triple()[0], 180);
    EXPECT_FLOAT_EQ(Triple()[1], 1.0f / 255);
    EXPECT_FLOAT_EQ(Triple()[2], 1);

    m_panel->SetHSB(100, 0, 1); // white at hue 100
    Move(m_panel->GetGreenBar(), 255);
    EXPECT_EQ(Triple(), (std::array<float, 3>{100, 0, 1})) << "white has no hue: the old one stays";
    Move(m_panel->GetBlueBar(), 0);
    EXPECT_EQ(m_panel->GetColorRef(), 0x00FFFFu);
    EXPECT_FLOAT_EQ(Triple()[0], 60);
    EXPECT_EQ(m_changes, 4);
}

TEST_F(HSBRGBPanel, HueBarAtTheTopGives360ShownAsRed)
{
    m_panel->SetHSB(120, 1, 1);
    // A press at the top row of the hue bar (panel x 106 + 8, bar row 4).
    Press(kLeft + 114, kTop + 12 + 4);
    Pump();
    Release(kLeft + 114, kTop + 12 + 4);
    Pump();
    EXPECT_EQ(Triple(), (std::array<float, 3>{360, 1, 1}));
    EXPECT_EQ(m_panel->GetColorRef(), 0x0000FFu);
    EXPECT_EQ(Positions(), (std::array<int, 6>{255, 0, 0, 255, 255, 255}));
    EXPECT_EQ(m_changes, 1);

    Move(m_panel->GetSaturationBar(), 51);
    Move(m_panel->GetBrightnessBar(), 102);
    EXPECT_FLOAT_EQ(Triple()[1], 0.2f);
    EXPECT_FLOAT_EQ(Triple()[2], 0.4f);
    EXPECT_EQ(m_panel->GetColorRef(), RGBToColorRef(HSBToRGB(360, 0.2f, 0.4f)));
}

TEST_F(HSBRGBPanel, PreviewsGoThroughTheGammaCurves)
{
    std::array<unsigned char, 768> table{};
    for (int i = 0; i < 256; ++i)
    {
        table[i] = static_cast<unsigned char>(255 - i); // red inverted
        table[256 + i] = static_cast<unsigned char>(i / 2);
        table[512 + i] = static_cast<unsigned char>(i);
    }
    m_panel->SetHSB(240, 0.5f, 0.5f); // 0x804040
    m_panel->SetGammaTable(table.data());
    EXPECT_EQ(m_panel->GetRedBar()->Entries[200], 0x802037u);
    EXPECT_EQ(m_panel->GetSaturationBar()->Entries[0], 0x80407Fu);
    EXPECT_EQ(m_panel->GetColorRef(), 0x804040u) << "the colour itself is not changed";
    Pump();
    auto shot = Shot();
    Save(shot, "THSBRGBPanel");
    // The red bar's column at its top row (panel 6 + 4, 12 + 4) shows entry 255 through the curves.
    EXPECT_EQ(PixelAt(shot, kLeft + 10, kTop + 16), 0x002080u);
}

} // namespace
