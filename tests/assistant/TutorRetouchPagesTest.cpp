// The lasso and brush pages: the lasso buttons with their commands, the sliders of the brightening
// and scratch pages with their ranges, start positions and parameter commands.
#include "TutorTestSupport.h"

#include "BrightenAreasDlg.h"
#include "ExtractObjectsDlg.h"
#include "GcTrackBar.h"
#include "RemoveScratchesDlg.h"
#include "Tutor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using tutortest::Command;

class TutorRetouchPagesTest : public tutortest::TutorFixture
{
  protected:
    void SetUp() override
    {
        TutorFixture::SetUp();
        if (IsSkipped())
            return;
        m_tutor = std::make_unique<Tutor>(nullptr, &m_mainWindow);
        Dock(*m_tutor);
    }
    void TearDown() override
    {
        m_tutor.reset();
        TutorFixture::TearDown();
    }
    template <class Page> Page* Show(int page)
    {
        m_tutor->ShowPage(page);
        Pump();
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
    ClickOn(*page->BtMagneticLasso);
    ClickOn(*page->BtPolygonLasso);
    EXPECT_EQ(m_mainWindow.commands, (std::vector<Command>{{Command::Control, 10, 0}, {Command::Control, 9, 0}}));
    EXPECT_TRUE(page->BtPolygonLasso->IsDown());
    Save(Shot(), "tutor-page6");
}

TEST_F(TutorRetouchPagesTest, TheBrushPagesSlidersHaveTheirRangesAndSendOnlyWhenMoved)
{
    struct Row
    {
        int page;
        int bar;
        int min, max, pos, command, left;
    };
    const Row rows[] = {{7, 0, -255, 255, 0, 3, 80}, {7, 1, -128, 127, 0, 4, 80}, {7, 2, 25, 250, 150, 5, 80},
                        {8, 0, 1, 63, 10, 9, 100},   {8, 1, 1, 63, 2, 10, 100}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.page * 10 + row.bar);
        m_tutor->ShowPage(0);
        m_mainWindow.commands.clear();
        m_tutor->ShowPage(row.page);
        Pump();
        GcTrackBar* bar = nullptr;
        if (auto* brighten = dynamic_cast<BrightenAreasDlg*>(m_tutor->GetPageDlg()))
            bar = std::vector<GcTrackBar*>{brighten->TbBrightness, brighten->TbContrast, brighten->TbGamma}[row.bar];
        else if (auto* scratches = dynamic_cast<RemoveScratchesDlg*>(m_tutor->GetPageDlg()))
            bar = std::vector<GcTrackBar*>{scratches->TbRadius, scratches->TbThreshold}[row.bar];
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(m_tutor->GetPageDlg()->GetPageId(), row.page);
        EXPECT_EQ(bar->GetMin(), row.min);
        EXPECT_EQ(bar->GetMax(), row.max);
        EXPECT_EQ(bar->GetPos(), row.pos);
        EXPECT_EQ(bar->GetTag(), row.command);
        EXPECT_EQ(bar->GetBoundsRect(), GRect(row.left, 0, row.left + 121, 16));
        // Only the third brush button's brush: no parameter yet.
        EXPECT_EQ(m_mainWindow.commands, (std::vector<Command>{{Command::Control, 2, 0}}));
        bar->SetPos(row.pos + 1, true);
        EXPECT_EQ(m_mainWindow.commands.back(), (Command{Command::Param, row.command, row.pos + 1}));
    }
    Save(Shot(), "tutor-page8");
}

} // namespace
