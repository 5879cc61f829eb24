// The ring-and-square panel: the triple passed to the control silently, a press taking the
// control's triple with OnChange, the gamma curves handed on.
#include "TColorCombinationPanel.h"
#include "GuiTestSupport.h"
#include "TColorCombination.h"

#include <array>

namespace
{

using guitest::GuiFixture;

// Drives the panel from both sides, by SetHSB and by mouse presses on the host form, then compares
// its triple with the one its inner control holds, while a counter hooked to OnChange in SetUp
// tells silent changes from announced ones.
constexpr int kLeft = 10;
constexpr int kTop = 20;

class ColorCombinationPanel : public GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_panel = new TColorCombinationPanel(m_host.get());
        m_panel->SetBounds(kLeft, kTop, 192, 140);
        m_panel->SetParent(m_host.get());
        m_panel->OnChange = [this](TObject* sender)
        {
            EXPECT_EQ(sender, m_panel);
            ++m_changes;
        };
    }
    std::array<float, 3> Triple() const
    {
        std::array<float, 3> t{};
        m_panel->GetHSB(t[0], t[1], t[2]);
        return t;
    }
    std::array<float, 3> ControlTriple() const
    {
        std::array<float, 3> t{};
        m_panel->GetCombination()->GetHSB(t[0], t[1], t[2]);
        return t;
    }

    TColorCombinationPanel* m_panel = nullptr; // owned by the host form
    int m_changes = 0;
};

TEST_F(ColorCombinationPanel, SetHSBReachesTheControlSilently)
{
    EXPECT_EQ(m_panel->GetCombination()->GetLeft(), 4);
    EXPECT_EQ(m_panel->GetCombination()->GetWidth(), 131);
    EXPECT_EQ(Triple(), (std::array<float, 3>{0, 1, 1}));
    m_panel->SetHSB(250, 0.25f, 0.75f);
    EXPECT_EQ(Triple(), (std::array<float, 3>{250, 0.25f, 0.75f}));
    EXPECT_EQ(ControlTriple(), Triple());
    // Only the address of this table matters: the getter must return the very pointer passed in,
    // so the control holds the caller's table and no copy of it.
    std::array<unsigned char, 768> table{};
    m_panel->SetGammaTable(table.data());
    EXPECT_EQ(m_panel->GetCombination()->GetGammaTable(), table.data());
    EXPECT_EQ(m_changes, 0);
}

TEST_F(ColorCombinationPanel, APressOnTheRingTakesTheControlsTriple)
{
    m_panel->SetHSB(0, 0.5f, 0.5f);
    // The ring's left side, level with the centre: hue 180.
    Press(kLeft + 4 + 4, kTop + 4 + 66);
    Pump();
    Release(kLeft + 4 + 4, kTop + 4 + 66);
    Pump();
    // Press and release together count as one change.
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(Triple(), ControlTriple());
    // The press lands at (4, 66) in the control, one row below its centre (65, 65), so the angle
    // is about 179.1 and needs the tolerance.
    EXPECT_NEAR(Triple()[0], 180.0f, 1.0f);
    // A press on the ring replaces the hue alone, so the saturation set above must come back
    // exactly.
    EXPECT_EQ(Triple()[1], 0.5f);
    const auto shot = Shot();
    Save(shot, "TColorCombinationPanel");
}

} // namespace
