// The lasso, brush, rotation-blur and emboss pages: the lasso buttons with their commands, the sliders of the
// brightening and scratch pages with their ranges, start positions and parameter commands.
#include "TutorTestSupport.h"

#include "BrightenAreasDlg.h"
#include "CanvoriaDlg.h"
#include "EmbossDlg.h"
#include "ExtractObjectsDlg.h"
#include "GcComboBox.h"
#include "GcTrackBar.h"
#include "RemoveScratchesDlg.h"
#include "RotationBlurDlg.h"
#include "Tutor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using tutortest::Command;

// Opens the lasso, brightening, scratch, rotation, emboss and painting pages in a docked Tutor and
// compares their controls with tables of expected numbers. Each test shows a page by its number,
// checks range, start position and tag, then clicks or moves the control and reads what arrived in
// m_mainWindow.commands. Buttons arrive there as Control commands and sliders as Param commands,
// with the control's tag as the number on the sliders. That list keeps growing during a test, so
// where it is compared whole or counted, the moment it is cleared matters.
class TutorRetouchPagesTest : public tutortest::TutorFixture
{
  protected:
    void SetUp() override
    {
        TutorFixture::SetUp();
        // A skip raised in the base's SetUp only returns from that function, so it has to be asked
        // for again before a tutor is built.
        if (IsSkipped())
            return;
        m_tutor = std::make_unique<Tutor>(nullptr, &m_mainWindow);
        Dock(*m_tutor);
    }
    void TearDown() override
    {
        // The tutor was given the address of m_mainWindow, so it goes before the base fixture is
        // torn down.
        m_tutor.reset();
        TutorFixture::TearDown();
    }
    template <class Page> Page* Show(int page)
    {
        m_tutor->ShowPage(page);
        Pump();
        // Null when no page is shown and also when the page is of another class, so callers assert
        // on the result before using it.
        return dynamic_cast<Page*>(m_tutor->GetPageDlg());
    }

    std::unique_ptr<Tutor> m_tutor;
};

TEST_F(TutorRetouchPagesTest, TheLassoPageOpensFreehandAndSwitchesTheLasso)
{
    auto* page = Show<ExtractObjectsDlg>(6);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), 6);
    EXPECT_TRUE(page->BtPolygonLasso->IsDown());
    EXPECT_FALSE(page->BtMagneticLasso->IsDown());
    EXPECT_EQ(page->BtPolygonLasso->GetSize(), GPoint(130, 30));
    EXPECT_TRUE(m_mainWindow.commands.empty()) << "the page sends nothing while it is built";
    // The polygon button is already down, so the magnetic one is clicked first; the way back is
    // then a real change and sends 9 after 10.
    ClickOn(*page->BtMagneticLasso);
    ClickOn(*page->BtPolygonLasso);
    EXPECT_EQ(m_mainWindow.commands,
              (std::vector<Command>{{Command::Control, 10, 0}, {Command::Control, 9, 0}}));
    EXPECT_TRUE(page->BtPolygonLasso->IsDown());
    Save(Shot(), "tutor-page6");
}

TEST_F(TutorRetouchPagesTest, TheBrushPagesSlidersHaveTheirRangesAndSendOnlyWhenMoved)
{
    struct Row
    {
        int page;
        int bar;
        // The command is both the slider's tag and the number of the Param command it sends; left
        // is the slider's x within its row.
        int min, max, pos, command, left;
    };
    // The third row, for example: page 7, third slider, 25 to 250 starting at 150, spanning x 80
    // to 201; one step up must send Param 5 with 151.
    const Row rows[] = {{7, 0, -255, 255, 0, 3, 80},
                        {7, 1, -128, 127, 0, 4, 80},
                        {7, 2, 25, 250, 150, 5, 80},
                        {8, 0, 1, 63, 10, 9, 100},
                        {8, 1, 1, 63, 2, 10, 100}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.page * 10 + row.bar);
        // Showing the page that is already up changes nothing, so the menu comes in between to get
        // a newly built page for each row. The list is cleared before the page opens, which keeps
        // the opening brush command in it.
        m_tutor->ShowPage(0);
        m_mainWindow.commands.clear();
        m_tutor->ShowPage(row.page);
        Pump();
        GcTrackBar* bar = nullptr;
        if (auto* brighten = dynamic_cast<BrightenAreasDlg*>(m_tutor->GetPageDlg()))
            bar = std::vector<GcTrackBar*>{brighten->TbBrightness, brighten->TbContrast,
                                           brighten->TbGamma}[row.bar];
        else if (auto* scratches = dynamic_cast<RemoveScratchesDlg*>(m_tutor->GetPageDlg()))
            bar = std::vector<GcTrackBar*>{scratches->TbRadius, scratches->TbThreshold}[row.bar];
        // The bar stays null if the dialog is neither of the two classes.
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(m_tutor->GetPageDlg()->GetPageId(), row.page);
        EXPECT_EQ(bar->GetMin(), row.min);
        EXPECT_EQ(bar->GetMax(), row.max);
        EXPECT_EQ(bar->GetPos(), row.pos);
        EXPECT_EQ(bar->GetTag(), row.command);
        EXPECT_EQ(bar->GetBoundsRect(), GRect(row.left, 0, row.left + 121, 16));
        // Only the third brush button's brush: no parameter yet.
        EXPECT_EQ(m_mainWindow.commands, (std::vector<Command>{{Command::Control, 2, 0}}));
        // With true the slider reports the move as if it had been dragged. No row starts at its
        // maximum, so one step up stays in range.
        bar->SetPos(row.pos + 1, true);
        EXPECT_EQ(m_mainWindow.commands.back(), (Command{Command::Param, row.command, row.pos + 1}));
    }
    Save(Shot(), "tutor-page8");
}

TEST_F(TutorRetouchPagesTest, TheRotationBlurAndEmbossSlidersSendTheirCommands)
{
    struct Row
    {
        int page;
        // Only names the row in a failure message; it is not compared with the page's text.
        const char* caption;
        int min, max, pos, command;
    };
    // In page order: "Gloss:" before "Depth:", with the higher command.
    const Row rows[] = {{13, "Amount:", 1, 100, 10, 20},           {14, "Position:", 0, 1023, 0, 21},
                        {14, "Angle of incidence:", 0, 90, 0, 22}, {14, "Light intensity:", 1, 100, 50, 23},
                        {14, "Gloss:", 0, 300, 100, 25},           {14, "Depth:", 1, 100, 75, 24},
                        {14, "Smoothing:", 0, 100, 100, 26},       {14, "Reflection:", 0, 255, 0, 27}};
    std::vector<GcTrackBar*> bars;
    auto* blur = Show<RotationBlurDlg>(13);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->GetPageId(), 13);
    EXPECT_EQ(m_tutor->GetPageCaption(), GString("Rotation effect"));
    bars.push_back(blur->TbRotAmount);
    // One slider here, matched with rows[0]: it goes from 10 to 11 and sends Param 20 with 11.
    for (size_t i = 0; i < bars.size(); ++i)
    {
        const Row& row = rows[i];
        EXPECT_EQ(bars[i]->GetMin(), row.min);
        EXPECT_EQ(bars[i]->GetMax(), row.max);
        EXPECT_EQ(bars[i]->GetPos(), row.pos);
        bars[i]->SetPos(row.pos + 1, true);
        EXPECT_EQ(m_mainWindow.commands.back(), (Command{Command::Param, row.command, row.pos + 1}));
    }
    m_tutor->ShowPage(0);
    auto* emboss = Show<EmbossDlg>(14);
    ASSERT_NE(emboss, nullptr);
    EXPECT_EQ(emboss->GetPageId(), 14);
    // Cleared after the page is open, so that the count at the end covers the seven moves alone.
    m_mainWindow.commands.clear();
    // Must keep the order of the rows from index 1 on, because the two lists are matched by
    // position.
    const std::vector<GcTrackBar*> embossBars{emboss->TbDirection, emboss->TbInclination, emboss->TbEnvLight,
                                              emboss->TbGlanz,     emboss->TbDepth,       emboss->TbSmooth,
                                              emboss->TbMetal};
    // Down the page in that order.
    for (size_t i = 1; i < embossBars.size(); ++i)
        EXPECT_GT(embossBars[i]->ClientToScreen(GPoint()).y, embossBars[i - 1]->ClientToScreen(GPoint()).y)
            << i;
    for (size_t i = 0; i < embossBars.size(); ++i)
    {
        // Row 0 belongs to the rotation page, hence the offset of one.
        const Row& row = rows[i + 1];
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(embossBars[i]->GetMin(), row.min);
        EXPECT_EQ(embossBars[i]->GetMax(), row.max);
        EXPECT_EQ(embossBars[i]->GetPos(), row.pos);
        EXPECT_EQ(embossBars[i]->GetTag(), row.command);
        // Smoothing starts at its maximum of 100 and has to step down to 99; the others step up,
        // such as Depth from 75 to 76.
        const int moved = row.pos == row.max ? row.pos - 1 : row.pos + 1;
        embossBars[i]->SetPos(moved, true);
        EXPECT_EQ(m_mainWindow.commands.back(), (Command{Command::Param, row.command, moved}));
    }
    EXPECT_EQ(m_mainWindow.commands.size(), embossBars.size()) << "only the moves sent";
    Save(Shot(), "tutor-page14");
}

TEST_F(TutorRetouchPagesTest, ThePaintingPagesSlidersHaveTheirRangesAndCommands)
{
    auto* page = Show<CanvoriaDlg>(12);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), 12);
    // The test attaches no effect, and the page must open all the same.
    EXPECT_EQ(page->GetEffect(), nullptr);
    EXPECT_EQ(page->CbPreset->GetItemIndex(), -1);
    const struct
    {
        GcTrackBar* bar;
        int min, max, pos;
    } rows[] = {{page->TbRelief, 0, 255, 0},          {page->TbDensity, 1, 40, 40},
                {page->TbMinSize, 1, 100, 1},         {page->TbMaxSize, 1, 100, 1},
                {page->TbMinDir, 0, 359, 1},          {page->TbMaxDir, 0, 359, 1},
                {page->TbColVarColor, 0, 255, 0},     {page->TbColVarSaturation, 0, 255, 0},
                {page->TbColVarBrightness, 0, 255, 0}};
    // The rows stand in command order, from 11 for TbRelief to 19 for TbColVarBrightness, so a row
    // put in the middle shifts the numbers after it.
    int command = 11;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(command);
        EXPECT_EQ(row.bar->GetMin(), row.min);
        EXPECT_EQ(row.bar->GetMax(), row.max);
        EXPECT_EQ(row.bar->GetPos(), row.pos);
        EXPECT_EQ(row.bar->GetTag(), command);
        // TbDensity starts at its maximum and goes down to 39. TbMinSize goes to 2 without taking
        // TbMaxSize along, as the next row still expects that one at 1.
        row.bar->SetPos(row.pos == row.max ? row.pos - 1 : row.pos + 1, true);
        EXPECT_EQ(m_mainWindow.commands.back().number, command);
        ++command;
    }
    Save(Shot(), "tutor-page12");
}

} // namespace
