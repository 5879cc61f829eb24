// The option panels of the paint tools and the selection brush: their controls in order, the
// brush list that follows the brush library and the tool's brush, the drawing style, and the brush
// button that toggles the main window's "Brush" panel.
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcNumEdit.h"
#include "GuiTestSupport.h"
#include "PaintBrushToolMode.h"
#include "PaintPenToolMode.h"
#include "PaintToolSupport.h"
#include "SelPaintToolModeDlg.h"
#include "XComboBox.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using painttest::ScopedBrushLibrary;

namespace
{

// The text is copied into a std::string so that EXPECT_EQ compares characters; two plain char
// pointers would be compared by address.
std::string Text(GcComboBox* combo)
{
    return combo->GetText().GetData();
}

// The whole list comes back as one string, so a single comparison checks the names, their order
// and their number.
std::string Items(GcComboBox* combo)
{
    return combo->GetItemsText().GetData();
}

// The library's names as the brush list must hold them: one a line, each ended by CR LF.
std::string LibraryNames(const BrushSrv& brushes)
{
    std::string names;
    for (const auto& brush : brushes.GetBrushes())
        names += std::string(brush->GetName().GetData()) + "\r\n";
    return names;
}

// EXPECT_NE reports a dialog of another type, because a fatal ASSERT compiles only in functions
// that return void.
PaintToolModeDlg& PanelOf(const ToolMode& tool)
{
    auto* panel = dynamic_cast<PaintToolModeDlg*>(tool.GetParamsDialog());
    EXPECT_NE(panel, nullptr);
    return *panel;
}

// The combo boxes' host window and the brush form's toggle are static, so what one test sets would
// last into the next; the fixture sets the first for each test and clears both afterwards.
class PaintToolModeDlgTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        GcComboBox::SetHostWindow(m_host.get());
    }
    void TearDown() override
    {
        // A test's callback may hold a reference to one of its locals, so it must not stay
        // installed once the test body has returned.
        PaintToolModeDlg::SetBrushFormToggle(nullptr);
        GcComboBox::SetHostWindow(nullptr);
        GuiFixture::TearDown();
    }
    // The user picks a line of a list: the box's change event.
    static void Pick(GcComboBox* combo, int index)
    {
        // The index is set before the event because OnChange is called without one: a handler can
        // learn the choice only from the box.
        combo->SetItemIndex(index, false);
        combo->GetComboBox()->OnChange(nullptr);
    }
};

TEST_F(PaintToolModeDlgTest, ListsBrushesButtonStyleAndMixGroupInOrder)
{
    // The library is declared before the tool in every test here: a tool takes its first brush
    // from it, and locals go in reverse order, so the library outlives the tool and its panel.
    ScopedBrushLibrary library;
    PaintBrushToolMode tool;
    PaintToolModeDlg& panel = PanelOf(tool);
    const GcComponentVector& controls = panel.GetControls();
    // A fatal check, since the indexes 0 to 7 below would run past the end of a shorter list.
    ASSERT_EQ(controls.size(), 8u);
    EXPECT_EQ(controls[0], panel.GetBrushCombo());
    EXPECT_EQ(controls[1], panel.GetBrushDlgButton());
    EXPECT_NE(dynamic_cast<GcImage*>(controls[2]), nullptr);
    auto* label = dynamic_cast<GcLabel*>(controls[3]);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->GetCaption().GetData(), "Drawing style:");
    EXPECT_EQ(controls[4], panel.GetStyleCombo());
    EXPECT_NE(dynamic_cast<GcImage*>(controls[5]), nullptr);
    EXPECT_EQ(controls[6], panel.GetMixOpCombo());
    EXPECT_EQ(controls[7], panel.GetMixTranspEdit());

    EXPECT_EQ(Items(panel.GetBrushCombo()), LibraryNames(library.Get()));
    EXPECT_EQ(panel.GetBrushCombo()->GetSize(), GPoint(160, 21));
    EXPECT_EQ(Items(panel.GetStyleCombo()), "Freehand\r\nLines\r\n");
    EXPECT_EQ(panel.GetStyleCombo()->GetSize(), GPoint(89, 21));
    // A new panel: freehand, normal mix at full strength.
    EXPECT_FALSE(panel.IsLineMode());
    EXPECT_EQ(panel.GetMixOp(), 0);
    EXPECT_EQ(panel.GetMixTransp(), 100);
    // The indexes follow the item order checked above: 1 is "Lines", 0 is "Freehand".
    Pick(panel.GetStyleCombo(), 1);
    EXPECT_TRUE(panel.IsLineMode());
    Pick(panel.GetStyleCombo(), 0);
    EXPECT_FALSE(panel.IsLineMode());
}

TEST_F(PaintToolModeDlgTest, EachPaintToolStartsWithItsLibraryBrushShownInItsOwnPanel)
{
    ScopedBrushLibrary library;
    PaintBrushToolMode brushTool;
    PaintPenToolMode pen;
    struct
    {
        ToolMode* tool;
        const char* name;
        // The library's sides run four above the number in the name: "Round 0" has side 4, "Round
        // 23" side 27.
        int side;
    } const rows[] = {{&brushTool, "Round 0", 4}, {&pen, "Round 23", 27}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* brush = dynamic_cast<Brush*>(row.tool->GetToolBrush());
        ASSERT_NE(brush, nullptr);
        // A copy, not the library's own brush.
        EXPECT_NE(brush, library.Get().FindBrush(row.name));
        EXPECT_STREQ(brush->GetName().GetData(), row.name);
        EXPECT_EQ(brush->GetTipWidth(), row.side);
        EXPECT_EQ(Text(PanelOf(*row.tool).GetBrushCombo()), row.name);
    }
    EXPECT_NE(&PanelOf(brushTool), &PanelOf(pen));
}

TEST_F(PaintToolModeDlgTest, ABrushSetChangeRefillsEveryPaintPanel)
{
    ScopedBrushLibrary library;
    // Held by pointer so that this tool and its panel can be destroyed in mid-test while the pen
    // lives on.
    auto brushTool = std::make_unique<PaintBrushToolMode>();
    PaintPenToolMode pen;
    auto extra = painttest::RoundBrush(9, "Zebra");
    library.Get().AddBrush(std::move(extra));
    for (const ToolMode* tool : {static_cast<ToolMode*>(brushTool.get()), static_cast<ToolMode*>(&pen)})
    {
        EXPECT_EQ(Items(PanelOf(*tool).GetBrushCombo()), LibraryNames(library.Get()));
        // The comparison above would also pass if the add had done nothing, as both sides would
        // lack the name; this search proves that "Zebra" arrived.
        EXPECT_NE(Items(PanelOf(*tool).GetBrushCombo()).find("Zebra\r\n"), std::string::npos);
    }
    // The pen still shows its brush after the refill.
    EXPECT_EQ(Text(PanelOf(pen).GetBrushCombo()), "Round 23");

    library.Get().RemoveBrush("Round 5");
    EXPECT_EQ(Items(PanelOf(pen).GetBrushCombo()), LibraryNames(library.Get()));
    // The line end in the search keeps a longer name that starts the same, such as "Round 50",
    // from counting as "Round 5".
    EXPECT_EQ(Items(PanelOf(pen).GetBrushCombo()).find("Round 5\r\n"), std::string::npos);

    // A panel that went no longer listens; the others still do.
    brushTool.reset();
    library.Get().AddBrush(painttest::RoundBrush(5, "Yak"));
    EXPECT_EQ(Items(PanelOf(pen).GetBrushCombo()), LibraryNames(library.Get()));
}

TEST_F(PaintToolModeDlgTest, ABrushEditedThroughItsSettersShowsItsNameWithAStar)
{
    ScopedBrushLibrary library;
    PaintBrushToolMode tool;
    GcComboBox* combo = PanelOf(tool).GetBrushCombo();
    auto* brush = dynamic_cast<Brush*>(tool.GetToolBrush());
    ASSERT_NE(brush, nullptr);
    brush->SetSize(30);
    EXPECT_EQ(Text(combo), "Round 0*");
    // The index stays on the library's entry although the starred text is not a line of the list.
    EXPECT_EQ(combo->GetItemIndex(), 0);
    // The edited brush stays the tool's: the starred text names no library brush.
    EXPECT_EQ(tool.GetToolBrush(), brush);

    // Choosing another library brush gives the tool a copy of it, shown by its plain name.
    Pick(combo, 7);
    // The brush is fetched again because the pick replaced the tool's brush; the earlier pointer
    // is not used from here on.
    auto* chosen = dynamic_cast<Brush*>(tool.GetToolBrush());
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->GetName().GetData(), "Round 7");
    EXPECT_EQ(chosen->GetTipWidth(), 11);
    EXPECT_NE(chosen, library.Get().FindBrush("Round 7"));
    EXPECT_EQ(Text(combo), "Round 7");
    // Editing the second brush shows that the panel now follows the replacement and not just the
    // brush it started with.
    chosen->SetPressure(40);
    EXPECT_EQ(Text(combo), "Round 7*");
    // The library's own brush was not touched.
    EXPECT_NE(library.Get().FindBrush("Round 7")->GetPressure(), 40);
}

TEST_F(PaintToolModeDlgTest, SelectBrushChangesNothingForAnUnknownName)
{
    ScopedBrushLibrary library;
    PaintPenToolMode pen;
    PaintToolModeDlg& panel = PanelOf(pen);
    // The pen starts on "Round 23", so moving to index 3 first proves that a known name does
    // select, and gives the loop a position to keep.
    panel.SelectBrush("Round 3");
    EXPECT_EQ(panel.GetBrushCombo()->GetItemIndex(), 3);
    // In turn: an unknown name, the same with the edit star, a star with no name before it, the
    // mere beginning of real names, and a real name in the wrong case.
    for (const char* name : {"Nothing", "Nothing*", "*", "Round", "round 3"})
    {
        panel.SelectBrush(name);
        EXPECT_EQ(panel.GetBrushCombo()->GetItemIndex(), 3) << name;
        EXPECT_EQ(Text(panel.GetBrushCombo()), "Round 3") << name;
    }
}

TEST_F(PaintToolModeDlgTest, TheBrushButtonTogglesTheBrushForm)
{
    ScopedBrushLibrary library;
    PaintBrushToolMode tool;
    int toggles = 0;
    PaintToolModeDlg::SetBrushFormToggle([&toggles] { ++toggles; });
    GcButton* button = PanelOf(tool).GetBrushDlgButton();
    // The button is put into the host window so that the mouse events sent below can reach it; the
    // point (20, 20) lies inside its bounds.
    button->SetParentWindow(m_host.get());
    button->SetBounds(10, 10, 24, 24);
    button->Show();
    Pump();
    // The second round shows that each full click calls the toggle exactly once, whatever came
    // before.
    for (int expected = 1; expected <= 2; ++expected)
    {
        Move(20, 20);
        Pump();
        Press(20, 20);
        Pump();
        Release(20, 20);
        Pump();
        EXPECT_EQ(toggles, expected);
    }
    // The button belongs to the tool's panel and was only lent to the host window, so it is taken
    // out before the tool goes.
    button->SetParentWindow(nullptr);
}

TEST_F(PaintToolModeDlgTest, TheSelectionBrushPanelPutsTheCombineButtonsFirstAndAdds)
{
    ScopedBrushLibrary library;
    PaintBrushToolMode tool;
    SelPaintToolModeDlg panel(&tool, &library.Get());
    const GcComponentVector& controls = panel.GetControls();
    // Three combine buttons and an image come before the eight controls of the plain paint panel,
    // so each of those sits four places later: the brush list moves from 0 to 4, the mix field
    // from 7 to 11.
    ASSERT_EQ(controls.size(), 12u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(dynamic_cast<GcButton*>(controls[i]), nullptr) << i;
    EXPECT_NE(dynamic_cast<GcImage*>(controls[3]), nullptr);
    EXPECT_EQ(controls[4], panel.GetBrushCombo());
    EXPECT_EQ(controls[11], panel.GetMixTranspEdit());
    EXPECT_EQ(panel.GetCombineMode(), SelToolModeDlg::CombineAdd);
    EXPECT_EQ(Items(panel.GetBrushCombo()), LibraryNames(library.Get()));
}

} // namespace
