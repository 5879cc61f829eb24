// The clone page: its controls, which direction buttons the chosen sides and the free angle leave
// enabled, the guide lines of the free angle, the page registered as the receiver of the drawn
// areas while it exists, and what "Remove line" and "Remove object" hand the smart-erase engine.
#include "TutorTestSupport.h"

#include "CloneDlg.h"
#include "DrawnAreaReceiver.h"
#include "ExGcDialogTemplateError.h"
#include "GcCheckBox.h"
#include "GcPanel.h"
#include "LineOvOb.h"
#include "PolygonOvOb.h"
#include "RectOvOb.h"
#include "TDirectionControl.h"
#include "Tutor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

class TutorClonePageTest : public tutortest::TutorFixture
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
    CloneDlg* ShowClone()
    {
        m_tutor->ShowPage(10);
        Pump();
        return dynamic_cast<CloneDlg*>(m_tutor->GetPageDlg());
    }
    static std::string Enabled(const CloneDlg& page)
    {
        std::string out;
        for (const GcButton* side : {page.BtLeft, page.BtTop, page.BtRight, page.BtBottom})
            out += side->IsEnabled() ? '1' : '0';
        return out;
    }

    std::unique_ptr<Tutor> m_tutor;
};

TEST_F(TutorClonePageTest, ThePageOpensInManualModeAndIsTheReceiverWhileItLives)
{
    EXPECT_EQ(ActiveCloneDlg, nullptr);
    CloneDlg* page = ShowClone();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), 10);
    EXPECT_EQ(m_tutor->GetPageCaption(), GString("Remove objects"));
    EXPECT_EQ(ActiveCloneDlg, page);
    EXPECT_EQ(DrawnAreaReceiver::GetReceiver(), page);
    EXPECT_EQ(page->GetMode(), CloneDlg::ModeManual);
    EXPECT_TRUE(page->BtModeManual->IsDown());
    EXPECT_EQ(page->GetSelectedBrush(), 2);
    for (const GcComponent* off : std::initializer_list<const GcComponent*>{
             page->BtEraseLine, page->BtEraseObject, page->ChBlurLine, page->ChAngle, page->ChBlurObject})
        EXPECT_FALSE(off->IsEnabled());
    EXPECT_EQ(Enabled(*page), "0000");
    EXPECT_FALSE(page->GetDirectionControl()->GetEnabled());
    EXPECT_EQ(page->GetDirectionControl()->GetDirection(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(page->GetGuideLine(i)->IsVisible());
    Save(Shot(), "tutor-page10");

    // Back on the menu the page is gone, and with it the receiver.
    m_tutor->ShowPage(0);
    EXPECT_EQ(ActiveCloneDlg, nullptr);
    EXPECT_EQ(DrawnAreaReceiver::GetReceiver(), nullptr);
}

TEST_F(TutorClonePageTest, ATemplateWithoutAControlRegistersNothing)
{
    traces.clear();
    EXPECT_THROW(CloneDlg(m_tutor.get(), "TUTOR_RED_EYES", m_tutor.get()), ExGcDialogTemplateError);
    EXPECT_EQ(ActiveCloneDlg, nullptr);
    EXPECT_EQ(DrawnAreaReceiver::GetReceiver(), nullptr);
}

TEST_F(TutorClonePageTest, TheDirectionButtonsFollowTheSidesChosen)
{
    CloneDlg* page = ShowClone();
    ASSERT_NE(page, nullptr);
    ClickOn(*page->BtModeObject);
    ASSERT_EQ(page->GetMode(), CloneDlg::ModeObject);
    EXPECT_TRUE(page->BtEraseObject->IsEnabled());
    EXPECT_TRUE(page->ChAngle->IsEnabled());
    EXPECT_FALSE(page->BtEraseLine->IsEnabled());
    EXPECT_EQ(Enabled(*page), "1111");
    struct Step
    {
        GcButton* click;
        const char* enabled;
    };
    // Straight: across (left, right) or along (top, bottom), never both.
    const Step straight[] = {{page->BtTop, "0101"},    {page->BtBottom, "0101"}, {page->BtTop, "0101"},
                             {page->BtBottom, "1111"}, {page->BtLeft, "1010"},   {page->BtRight, "1010"},
                             {page->BtLeft, "1010"},   {page->BtRight, "1111"}};
    for (const Step& step : straight)
    {
        ClickOn(*step.click);
        EXPECT_EQ(Enabled(*page), step.enabled) << step.click->GetButtonCaption().GetData();
    }
    // The free angle releases every side and leaves only one of left and right.
    ClickOn(*page->BtTop);
    ClickOn(*page->ChAngle);
    ASSERT_TRUE(page->ChAngle->IsChecked());
    EXPECT_FALSE(page->BtTop->IsDown());
    EXPECT_EQ(Enabled(*page), "1010");
    EXPECT_TRUE(page->GetDirectionControl()->GetEnabled());
    ClickOn(*page->BtLeft);
    EXPECT_EQ(Enabled(*page), "1000");
    ClickOn(*page->BtLeft);
    ClickOn(*page->BtRight);
    EXPECT_EQ(Enabled(*page), "0010");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(page->GetGuideLine(i)->IsVisible());
    ClickOn(*page->ChAngle);
    EXPECT_EQ(Enabled(*page), "1111");
    EXPECT_FALSE(page->GetGuideLine(1)->IsVisible());
    Save(Shot(), "tutor-page10-object");
}

TEST_F(TutorClonePageTest, TheGuideLinesOfAWideRectangleLieAThirdOfItApart)
{
    CloneDlg* page = ShowClone();
    ASSERT_NE(page, nullptr);
    ClickOn(*page->BtModeObject);
    ClickOn(*page->ChAngle);
    page->SetObjectRect(GRect(100, 50, 400, 140));
    EXPECT_EQ(page->GetObjectRect(), GRect(100, 50, 400, 140));
    EXPECT_EQ(page->GetRectOverlay()->GetRect(), GRect(100, 50, 400, 140));
    EXPECT_TRUE(page->GetRectOverlay()->IsVisible());
    // Straight up: vertical lines through the centre and 100 pixels either side, top to bottom.
    for (int k = 0; k < 3; ++k)
    {
        const LineOvOb& line = *page->GetGuideLine(k);
        EXPECT_EQ(line.GetStart().x, 150 + 100 * k) << k;
        EXPECT_EQ(line.GetEnd().x, 150 + 100 * k) << k;
        EXPECT_EQ(std::abs(line.GetEnd().y - line.GetStart().y), 90) << k;
    }
    // At 90° (to the right) the lines run across: a third of the larger side apart, so only the
    // middle one meets the 90 rows.
    page->GetDirectionControl()->SetDirection(9000);
    page->UpdateAngleLines();
    const LineOvOb& middle = *page->GetGuideLine(1);
    EXPECT_EQ(middle.GetStart().y, 95);
    EXPECT_EQ(middle.GetEnd().y, 95);
    EXPECT_EQ(std::abs(middle.GetEnd().x - middle.GetStart().x), 300);
    for (int k : {0, 2})
        EXPECT_EQ(page->GetGuideLine(k)->GetStart(), page->GetGuideLine(k)->GetEnd()) << "outside: a point";
    // At 45° the lines stay 100 apart, measured across them.
    page->GetDirectionControl()->SetDirection(4500);
    page->UpdateAngleLines();
    const LineOvOb& a = *page->GetGuideLine(0);
    const LineOvOb& b = *page->GetGuideLine(1);
    const double nx = std::cos(M_PI / 4), ny = std::sin(M_PI / 4);
    const double across = (b.GetStart().x - a.GetStart().x) * nx + (b.GetStart().y - a.GetStart().y) * ny;
    EXPECT_NEAR(across, 100.0, 1.5);
}

TEST_F(TutorClonePageTest, TheLineTheLassoClosedShowsAsTheLine)
{
    CloneDlg* page = ShowClone();
    ASSERT_NE(page, nullptr);
    GPolygon path;
    for (int i = 0; i < 5; ++i)
        path.push_back(GPoint(10 + 10 * i, 20 + i));
    DrawnAreaReceiver::GetReceiver()->TakePolygon(path);
    EXPECT_EQ(page->GetLine(), path);
    EXPECT_EQ(page->GetLineOverlay()->GetPolygon(), path);
    EXPECT_TRUE(page->GetLineOverlay()->IsVisible());
    DrawnAreaReceiver::GetReceiver()->TakeRect(GRect(1, 2, 30, 40));
    EXPECT_EQ(page->GetObjectRect(), GRect(1, 2, 30, 40));
}

} // namespace
