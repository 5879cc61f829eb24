// The rectangle panel: the triple set into rectangle, hue bar and degree field; the field typed and
// the bar moved against the hue they give; the hue bar's previews; OnChange only from the user.
#include "TColorRectPanel.h"
#include "ColorConv.h"
#include "GuiTestSupport.h"
#include "TColorBar.h"
#include "TColorRect.h"
#include "TEdit.h"
#include "TIntEdit.h"

#include <array>

namespace
{

using guitest::GuiFixture;

// Corner of the panel on the host form. Press, Release and PixelAt work in form coordinates, so it
// is added to each point inside the panel.
constexpr int kLeft = 10;
constexpr int kTop = 20;

class ColorRectPanel : public GuiFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up runs first because the panel and the second field are built on m_host.
        GuiFixture::SetUp();
        m_panel = new TColorRectPanel(m_host.get());
        m_panel->SetBounds(kLeft, kTop, 192, 140);
        m_panel->SetParent(m_host.get());
        m_panel->OnChange = [this](TObject* sender)
        {
            EXPECT_EQ(sender, m_panel);
            ++m_changes;
        };
        m_other = new TEdit(m_host.get());
        m_other->SetBounds(220, 20, 60, 21);
        m_other->SetParent(m_host.get());
        Pump();
    }
    // Plays the user's typing: the text goes into the focused field and is marked as modified,
    // then focus moves to m_other. Leaving the field is what makes the panel take the value.
    void TypeAndLeave(const char* text)
    {
        m_panel->GetEdit()->SetFocus();
        Pump();
        // Text set from code clears the modified mark that typing leaves.
        m_panel->GetEdit()->SetText(text);
        m_panel->GetEdit()->SetModified(true);
        m_other->SetFocus();
        Pump();
    }
    std::array<float, 3> Triple() const
    {
        std::array<float, 3> t{};
        m_panel->GetHSB(t[0], t[1], t[2]);
        return t;
    }
    std::array<float, 3> RectTriple() const
    {
        std::array<float, 3> t{};
        m_panel->GetRect()->GetHSB(t[0], t[1], t[2]);
        return t;
    }

    TColorRectPanel* m_panel = nullptr; // owned by the host form
    TEdit* m_other = nullptr;
    int m_changes = 0;
};

TEST_F(ColorRectPanel, PartsInTheirPlaces)
{
    EXPECT_EQ(m_panel->GetRect()->GetLeft(), 5);
    EXPECT_EQ(m_panel->GetRect()->GetWidth(), 129);
    EXPECT_EQ(m_panel->GetBar()->GetLeft(), 140);
    EXPECT_EQ(m_panel->GetBar()->GetWidth(), 32);
    EXPECT_EQ(m_panel->GetEdit()->GetMax(), 359);
    EXPECT_EQ(m_panel->GetEdit()->GetPosition(), 0);
    // Built before any triple: full hues in steps of 360/255.
    EXPECT_EQ(m_panel->GetBar()->Entries[0], 0x0000FFu);
    // Entry 85 is hue 85 · 360/255 = 120, pure green.
    EXPECT_EQ(m_panel->GetBar()->Entries[85], RGBToColorRef(HSBToRGB(85 * (360.0f / 255), 1, 1)));
}

TEST_F(ColorRectPanel, SetHSBBringsEveryPartInStepSilently)
{
    struct Case
    {
        float h, s, b;
        int position, shown;
    };
    // The bar stands at h · 255 / 359 and the field at h, both cut to whole numbers: 180 gives
    // 127.86 and so 127, 358.7 gives 254.8 and so 254, with 358 in the field.
    const Case cases[] = {
        {0, 1, 1, 0, 0}, {180, 0.5f, 0.5f, 127, 180}, {359, 1, 1, 255, 359}, {358.7f, 1, 1, 254, 358}};
    for (const Case& c : cases)
    {
        m_panel->SetHSB(c.h, c.s, c.b);
        EXPECT_EQ(Triple(), (std::array<float, 3>{c.h, c.s, c.b}));
        EXPECT_EQ(RectTriple(), Triple());
        EXPECT_EQ(m_panel->GetBar()->GetPosition(), c.position) << c.h;
        EXPECT_EQ(m_panel->GetEdit()->GetPosition(), c.shown) << c.h;
    }
    m_panel->SetHSB(10, 0.5f, 0.5f);
    float h = 0;
    // The hue is summed step by step, not set to 359, so that it carries the float rounding of a
    // running sum. The step is 359/255 here, against 360/255 in the untouched panel.
    for (int i = 0; i < 255; ++i)
        h += 359.0f / 255;
    EXPECT_EQ(m_panel->GetBar()->Entries[255], RGBToColorRef(HSBToRGB(h, 0.5f, 0.5f)));
    EXPECT_EQ(m_panel->GetBar()->Entries[0], 0x404080u);
    EXPECT_EQ(m_changes, 0);
}

TEST_F(ColorRectPanel, TypedHueAndBarMoves)
{
    m_panel->SetHSB(0, 0.5f, 0.8f);
    TypeAndLeave("200");
    EXPECT_EQ(Triple(), (std::array<float, 3>{200, 0.5f, 0.8f}));
    EXPECT_EQ(RectTriple(), Triple());
    EXPECT_EQ(m_panel->GetBar()->GetPosition(), 200 * 255 / 359);
    EXPECT_EQ(m_changes, 1);

    // Position 100 is hue 100 · 359/255 = 140.78, shown cut to 140. Calling the handler directly
    // plays the user's move; the total of 2 below allows one change for both calls.
    m_panel->GetBar()->SetPosition(100);
    m_panel->GetBar()->OnChange(m_panel->GetBar());
    EXPECT_FLOAT_EQ(Triple()[0], 100 * 359.0f / 255);
    EXPECT_FLOAT_EQ(RectTriple()[0], Triple()[0]);
    EXPECT_EQ(m_panel->GetEdit()->GetText(), "140");
    EXPECT_EQ(m_changes, 2);
}

TEST_F(ColorRectPanel, RectanglePressRefillsTheHueBar)
{
    m_panel->SetHSB(30, 1, 1);
    // Inside the rectangle's 123 × 123 field from (3, 3): a third across, two thirds down.
    Press(kLeft + 5 + 44, kTop + 5 + 85);
    Pump();
    Release(kLeft + 5 + 44, kTop + 5 + 85);
    Pump();
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(Triple(), RectTriple());
    EXPECT_EQ(Triple()[0], 30.0f);
    // In the rectangle's own coordinates the press is at (44, 85): saturation (44 - 3)/123 = 1/3
    // and brightness 1 - (85 - 3)/123 = 1/3.
    EXPECT_NEAR(Triple()[1], 1.0f / 3, 1e-6f);
    EXPECT_NEAR(Triple()[2], 1.0f / 3, 1e-6f);
    EXPECT_EQ(m_panel->GetBar()->Entries[0], RGBToColorRef(HSBToRGB(0, Triple()[1], Triple()[2])));
    // Red is 255/3 = 85 = 0x55, green and blue are 85 · 2/3 = 56.7, rounded to 0x39. Entries keep
    // red in the low byte, while the pixel read below has it in the high one.
    EXPECT_EQ(m_panel->GetBar()->Entries[0], 0x393955u);
    Pump();
    const auto shot = Shot();
    Save(shot, "TColorRectPanel");
    // The hue bar's bottom row (bar top 3, row 104) shows entry 0.
    EXPECT_EQ(PixelAt(shot, kLeft + 150, kTop + 3 + 104), 0x553939u);
}

} // namespace
