// The wheel panel: the triple set into wheel, bar and field; the field typed and the bar moved
// against the brightness they give; the bar's previews through the wheel's gamma curves; OnChange
// only from the user.
#include "TColorWheelPanel.h"
#include "ColorConv.h"
#include "GuiTestSupport.h"
#include "TColorBar.h"
#include "TColorWheel.h"
#include "TEdit.h"
#include "TIntEdit.h"

#include <array>
#include <memory>

namespace
{

using guitest::GuiFixture;

constexpr int kLeft = 10;
constexpr int kTop = 20;

class ColorWheelPanel : public GuiFixture
{
  protected:
    // The panel comes up with no triple set, so the first test sees its built-in state. The
    // handler checks the sender and counts, which lets the tests tell silent changes from reported
    // ones.
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_panel = new TColorWheelPanel(m_host.get());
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
    // Follows the path of a typed value: focus in, text and modified mark, focus out to m_other.
    // The panel reacts to the leaving, so the results can be read once the last Pump returns.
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
    // Reads the triple from the wheel itself, to be compared with the panel's own copy from
    // Triple.
    std::array<float, 3> WheelTriple() const
    {
        std::array<float, 3> t{};
        m_panel->GetWheel()->GetHSB(t[0], t[1], t[2]);
        return t;
    }

    TColorWheelPanel* m_panel = nullptr; // owned by the host form
    TEdit* m_other = nullptr;
    int m_changes = 0;
};

TEST_F(ColorWheelPanel, PartsInTheirPlaces)
{
    EXPECT_EQ(m_panel->GetWidth(), 192);
    EXPECT_EQ(m_panel->GetWheel()->GetLeft(), 5);
    EXPECT_EQ(m_panel->GetWheel()->GetWidth(), 129);
    EXPECT_EQ(m_panel->GetBar()->GetLeft(), 140);
    EXPECT_EQ(m_panel->GetBar()->GetHeight(), 108);
    EXPECT_EQ(m_panel->GetEdit()->GetTop(), 113);
    EXPECT_EQ(m_panel->GetEdit()->GetMax(), 100);
    EXPECT_EQ(m_panel->GetEdit()->GetPosition(), 100);
    // The panel starts at saturation 1, although a wheel made on its own starts at 0.
    EXPECT_EQ(Triple(), (std::array<float, 3>{0, 1, 1}));
    // Built before any triple: the brightness steps of pure red.
    EXPECT_EQ(m_panel->GetBar()->Entries[0], 0u);
    EXPECT_EQ(m_panel->GetBar()->Entries[255], 0x0000FFu);
}

TEST_F(ColorWheelPanel, SetHSBBringsEveryPartInStepSilently)
{
    m_panel->SetHSB(120, 0.5f, 0.6f);
    EXPECT_EQ(Triple(), (std::array<float, 3>{120, 0.5f, 0.6f}));
    EXPECT_EQ(WheelTriple(), Triple());
    // 0.6 · 255 = 153 on the bar and 0.6 · 100 = 60 in the field.
    EXPECT_EQ(m_panel->GetBar()->GetPosition(), 153);
    EXPECT_EQ(m_panel->GetEdit()->GetPosition(), 60);
    // The bar's entries run through all brightnesses at the set hue and saturation, so the last
    // one is at brightness 1 and not at the 0.6 that was set.
    EXPECT_EQ(m_panel->GetBar()->Entries[255], RGBToColorRef(HSBToRGB(120, 0.5f, 1.0f)));
    EXPECT_EQ(m_changes, 0);
}

TEST_F(ColorWheelPanel, TypedBrightnessAndBarMoves)
{
    m_panel->SetHSB(200, 0.8f, 1);
    int positionAtChange = -1;
    // Replaces the fixture's handler to catch the bar's position at the moment of the event,
    // before the repaint moves it; it goes on counting in m_changes.
    m_panel->OnChange = [&](TObject*)
    {
        positionAtChange = m_panel->GetBar()->GetPosition();
        ++m_changes;
    };
    TypeAndLeave("50");
    // A typed 50 is taken as 50.5 hundredths. The bar is first put at 50 · 2.55 = 127.5, cut to
    // 127, and later at 0.505 · 255 = 128.8, cut to 128.
    EXPECT_FLOAT_EQ(Triple()[2], 0.505f);
    EXPECT_FLOAT_EQ(WheelTriple()[2], 0.505f);
    EXPECT_EQ(positionAtChange, 127) << "the field places the bar at 50 · 2.55";
    EXPECT_EQ(m_panel->GetBar()->GetPosition(), 128) << "the panel's repaint brings it to 0.505 · 255";
    EXPECT_EQ(m_panel->GetEdit()->GetText(), "50");
    EXPECT_EQ(m_changes, 1);
    TypeAndLeave("100");
    // By the same half step 100 would come to 1.005, hence the limit.
    EXPECT_EQ(Triple()[2], 1.0f) << "held to 1";
    EXPECT_EQ(m_panel->GetBar()->GetPosition(), 255);

    // A press on the bar at the row that picks 128 (height 108: row 54).
    const int row = 54;
    // The press below relies on this row picking 128, so the test stops here if the bar maps rows
    // differently.
    ASSERT_EQ(m_panel->GetBar()->PositionAt(row), 128);
    Press(kLeft + 148, kTop + 3 + row);
    Pump();
    Release(kLeft + 148, kTop + 3 + row);
    Pump();
    EXPECT_EQ(m_panel->GetBar()->GetPosition(), 128);
    // 128/255 is 0.50196, which the field shows as 50 although the brightness is no longer 0.505.
    EXPECT_EQ(m_panel->GetEdit()->GetText(), "50");
    EXPECT_FLOAT_EQ(Triple()[2], 128.0f / 255);
    EXPECT_FLOAT_EQ(WheelTriple()[2], 128.0f / 255);
    EXPECT_FLOAT_EQ(Triple()[0], 200);
    // One change for each of the two typed values and one for the press and release together.
    EXPECT_EQ(m_changes, 3);
}

TEST_F(ColorWheelPanel, WheelPressTakesItsTripleAndRefillsTheBar)
{
    m_panel->SetHSB(0, 0, 0.5f);
    // The wheel's centre is (64, 64); 30 to the right is hue 0 at saturation 30/61.
    Press(kLeft + 5 + 94, kTop + 5 + 64);
    Pump();
    Release(kLeft + 5 + 94, kTop + 5 + 64);
    Pump();
    EXPECT_EQ(m_changes, 1);
    EXPECT_NEAR(Triple()[1], 30.0f / 61, 1e-5f);
    // The wheel picks hue and saturation only, so the brightness set before the press comes
    // through exactly.
    EXPECT_EQ(Triple()[2], 0.5f);
    EXPECT_EQ(m_panel->GetBar()->Entries[255], RGBToColorRef(HSBToRGB(0, Triple()[1], 1.0f)));
}

TEST_F(ColorWheelPanel, BarPreviewsGoThroughTheWheelsCurves)
{
    std::array<unsigned char, 768> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = table[256 + i] = table[512 + i] = static_cast<unsigned char>(i / 2);
    m_panel->SetHSB(0, 1, 1);
    m_panel->SetGammaTable(table.data());
    // The getter returns the caller's own address: the curves are referred to and not copied, so
    // the array must live as long as it is set.
    EXPECT_EQ(m_panel->GetWheel()->GetGammaTable(), table.data());
    // Pure red's 255 is halved to 127 = 0x7F, in the low byte of the entry.
    EXPECT_EQ(m_panel->GetBar()->Entries[255], 0x00007Fu);
    m_panel->SetGammaTable(nullptr);
    // The top row checked below is hue 0 at saturation 0.5 and full brightness, 0xFF8080; the 0.8
    // set here moves the bar but does not darken its previews.
    m_panel->SetHSB(0, 0.5f, 0.8f);
    Pump();
    const auto shot = Shot();
    Save(shot, "TColorWheelPanel");
    // The bar's top row shows entry 255.
    EXPECT_EQ(PixelAt(shot, kLeft + 144, kTop + 3 + 4), 0xFF8080u);
}

} // namespace
