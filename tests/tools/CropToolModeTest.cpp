// The crop tool: the rectangle a drag pulls, the crop session it opens with the darkening around
// it, the grips while it is open, Enter, Esc and the double click, and a crop that stays open
// while the tool is switched away and back. ImageMagick's crop is the reference for the pixels.
#include "CropToolMode.h"

#include "PictureView.h"
#include "SelectionToolSupport.h"
#include "SessionTestSupport.h"
#include "ViewEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

// The darkening's effect: keeps the brightness it is given.
class BrightnessEffect : public sessiontest::InvertEffect
{
  public:
    explicit BrightnessEffect(EffectId id) : InvertEffect(id, false) {}
    void LoadParamsFromSet(const GParamSet& params) override { params.GetInt("Brightness", brightness); }
    int brightness = 0;
};

class DarkeningEffects : public sessiontest::TestEffectSrv
{
  public:
    Effect* CreateEffect(EffectId id, bool, int) override
    {
        requests.push_back(id);
        return id == CropToolMode::kDarkenEffectId ? new BrightnessEffect(id) : nullptr;
    }
};

class CropToolModeTest : public seltest::SelectionToolFixture
{
  protected:
    void SetUp() override
    {
        SelectionToolFixture::SetUp();
        pictureView = std::make_unique<PictureView>();
        otherView = std::make_unique<PictureView>();
        // As in the program: the window found is the active one, when it shows the picture.
        CropToolMode::SetHost({{},
                               [this](BV::Picture* picture) -> PictureView*
                               {
                                   if (activeOther)
                                       return picture == other.get() ? otherView.get() : nullptr;
                                   return picture == m_picture.get() ? pictureView.get() : nullptr;
                               },
                               &effects});
        BV::Picture& picture = MakePicture(GPoint(60, 50));
        sessiontest::PaintPattern(picture.GetLayer(0), 7);
        tool = std::make_unique<CropToolMode>();
        tool->GetOverlay().SetView(m_view.get());
    }
    void TearDown() override
    {
        m_picture.reset();
        other.reset();
        tool.reset();
        CropToolMode::SetHost({});
        SelectionToolFixture::TearDown();
    }
    void Press(const GPoint& p)
    {
        tool->OnMouseDown(m_view.get(), p, p, ToolMode::LeftButton, ToolMode::ButtonLeft);
    }
    void Move(const GPoint& p) { tool->OnMouseMove(m_view.get(), p, p, ToolMode::LeftButton); }
    void Release(const GPoint& p) { tool->OnMouseUp(m_view.get(), p, p, 0, ToolMode::ButtonLeft); }
    void Drag(const GPoint& from, const GPoint& to)
    {
        Press(from);
        Move(to);
        Release(to);
    }
    bool CropOpen() const
    {
        const ModalSession* top = m_picture->GetTopModalSession();
        return top && top->GetType() == BV::Session::TypeCropModal;
    }
    bool Key(int key) { return tool->OnKeyDown(m_view.get(), ToolKeyInfo{key, true, 0}); }
    // The background as a binary PPM.
    static std::string Ppm(const BV::Picture& picture)
    {
        const PixMapARGB32& map = *picture.GetLayer(0)->GetPixels();
        std::string ppm =
            "P6\n" + std::to_string(map.GetWidth()) + " " + std::to_string(map.GetHeight()) + "\n255\n";
        for (int y = 0; y < map.GetHeight(); ++y)
            for (int x = 0; x < map.GetWidth(); ++x)
            {
                const uint32_t p = *map.GetPixelPtr(x, y);
                ppm += char(p >> 16);
                ppm += char(p >> 8);
                ppm += char(p);
            }
        return ppm;
    }

    DarkeningEffects effects;
    std::unique_ptr<PictureView> pictureView;
    std::unique_ptr<CropToolMode> tool;
    // A second picture window, the active one while the flag is set.
    bool activeOther = false;
    std::unique_ptr<BV::Picture> other;
    std::unique_ptr<PictureView> otherView;
};

TEST_F(CropToolModeTest, ADragPullsTheRectangleWithThePixelUnderThePointer)
{
    for (const auto& [from, to] :
         {std::pair{GPoint(10, 10), GPoint(19, 29)}, std::pair{GPoint(20, 30), GPoint(10, 10)}})
    {
        Drag(from, to);
        ASSERT_TRUE(CropOpen());
        EXPECT_EQ(tool->GetCropRect(), GRect(10, 10, 20, 30));
        EXPECT_TRUE(tool->HasOverlay());
        EXPECT_FALSE(tool->GetRubberBand().IsVisible());
        // A press in the open crop shows the rectangle.
        Press(GPoint(15, 20));
        EXPECT_EQ(status, "(10,10) -> (20,30)  [10,20]");
        Release(GPoint(15, 20));
        EXPECT_EQ(tool->GetCropRect(), GRect(10, 10, 20, 30));
        EXPECT_TRUE(Key(27));
        EXPECT_FALSE(CropOpen());
    }
    // A click without dragging opens nothing.
    Press(GPoint(5, 5));
    Release(GPoint(5, 5));
    EXPECT_FALSE(CropOpen());
}

TEST_F(CropToolModeTest, EnterCropsAsImageMagickDoesInOneStep)
{
    const std::string dir = testenv::MakeScratchDir("crop");
    ASSERT_TRUE(testenv::WriteFile(dir + "original.ppm", Ppm(*m_picture)));
    const int steps = m_picture->GetUndoSteps();
    Drag(GPoint(10, 10), GPoint(19, 29));
    EXPECT_TRUE(Key(13));
    EXPECT_FALSE(CropOpen());
    ASSERT_EQ(m_picture->GetSize(), GPoint(10, 20));
    EXPECT_EQ(m_picture->GetUndoSteps(), steps + 1);
    EXPECT_STREQ(m_picture->GetUndoName().GetData(), "Crop tool");
    ASSERT_TRUE(testenv::WriteFile(dir + "cropped.ppm", Ppm(*m_picture)));
    int status = -1;
    testenv::RunCommand("convert-im6.q16 '" + dir + "original.ppm' -crop 10x20+10+10 +repage '" + dir +
                            "reference.ppm' 2>&1",
                        &status);
    ASSERT_EQ(status, 0);
    const std::string ae = testenv::RunCommand(
        "compare -metric AE '" + dir + "cropped.ppm' '" + dir + "reference.ppm' null: 2>&1", &status);
    EXPECT_EQ(ae, "0") << ae;
    // The darkening left the window with the crop.
    EXPECT_TRUE(pictureView->GetViewEffects().empty());
    EXPECT_FALSE(tool->HasOverlay());
}

TEST_F(CropToolModeTest, EscapeLeavesThePictureAndNothingToUndo)
{
    const std::string before = Ppm(*m_picture);
    Drag(GPoint(10, 10), GPoint(30, 30));
    EXPECT_FALSE(Key(65));
    EXPECT_TRUE(Key(27));
    EXPECT_FALSE(CropOpen());
    EXPECT_EQ(Ppm(*m_picture), before);
    EXPECT_FALSE(m_picture->CanUndo());
    // Without a crop the keys are not the tool's.
    EXPECT_FALSE(Key(13));
}

TEST_F(CropToolModeTest, APartlyOutsideRectangleIsDarkenedAndCroppedInside)
{
    Drag(GPoint(50, 40), GPoint(69, 59));
    ASSERT_TRUE(CropOpen());
    EXPECT_EQ(tool->GetCropRect(), GRect(50, 40, 70, 60));
    ASSERT_EQ(pictureView->GetViewEffects().size(), 4u);
    const GRect expected[4] = {GRect(0, 40, 50, 50), GRect(0, 0, 60, 40), GRect(60, 40, 60, 50),
                               GRect(0, 50, 60, 50)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pictureView->GetViewEffects()[size_t(i)], tool->GetDarkening(i));
        EXPECT_EQ(tool->GetDarkening(i)->GetRect(), expected[i]) << i;
        // Darkened by 70 steps of brightness.
        EXPECT_EQ(static_cast<BrightnessEffect*>(tool->GetDarkening(i)->GetEffect())->brightness, -70);
    }
    tool->OnDblClick(m_view.get(), GPoint(55, 45), GPoint(55, 45));
    EXPECT_EQ(m_picture->GetSize(), GPoint(10, 10));
}

TEST_F(CropToolModeTest, GripsMoveTheCropAndASecondCropReusesTheDarkening)
{
    Drag(GPoint(10, 10), GPoint(29, 39));
    ViewEffect* first = tool->GetDarkening(0);
    ASSERT_NE(first, nullptr);
    // The right edge pulled to x = 40; the darkening follows at the release.
    Drag(GPoint(30, 25), GPoint(40, 25));
    EXPECT_EQ(tool->GetCropRect(), GRect(10, 10, 40, 40));
    EXPECT_EQ(tool->GetDarkening(2)->GetRect(), GRect(40, 10, 60, 40));
    Key(27);
    EXPECT_TRUE(pictureView->GetViewEffects().empty());
    Drag(GPoint(5, 5), GPoint(14, 14));
    EXPECT_EQ(tool->GetDarkening(0), first);
    EXPECT_EQ(pictureView->GetViewEffects().size(), 4u);
    EXPECT_EQ(effects.requests.size(), 4u);
}

TEST_F(CropToolModeTest, SwitchingTheToolAwayAndBackKeepsTheCrop)
{
    Drag(GPoint(10, 10), GPoint(29, 29));
    tool->Deactivate(m_view.get());
    tool->Activate(m_view.get());
    EXPECT_TRUE(CropOpen());
    EXPECT_TRUE(tool->HasOverlay());
    EXPECT_EQ(tool->GetCropRect(), GRect(10, 10, 30, 30));
    EXPECT_EQ(pictureView->GetViewEffects().size(), 4u);
    EXPECT_TRUE(Key(13));
    EXPECT_EQ(m_picture->GetSize(), GPoint(20, 20));
}

TEST_F(CropToolModeTest, ACropEndedWhileAnotherWindowIsActiveTakesTheDarkeningFromItsOwn)
{
    // Ended by the keys, by the bar's Cancel or Ok (a pop of the session) and by closing the picture.
    const std::function<void()> ends[] = {
        [this] { EXPECT_TRUE(Key(27)); },
        [this] { EXPECT_TRUE(m_picture->PopModalSession(BV::Picture::PopCancel)); },
        [this] { EXPECT_TRUE(m_picture->PopModalSession(BV::Picture::PopCommit)); },
        [this] { m_picture.reset(); },
    };
    int index = 0;
    for (const std::function<void()>& end : ends)
    {
        SCOPED_TRACE(index++);
        activeOther = false;
        Drag(GPoint(10, 10), GPoint(29, 29));
        ASSERT_TRUE(CropOpen());
        ASSERT_EQ(pictureView->GetViewEffects().size(), 4u);
        EXPECT_EQ(tool->GetDarkenedView(), pictureView.get());
        // The user goes to another window; the crop ends there.
        activeOther = true;
        end();
        EXPECT_TRUE(pictureView->GetViewEffects().empty());
        EXPECT_TRUE(otherView->GetViewEffects().empty());
        EXPECT_EQ(tool->GetDarkenedView(), nullptr);
        EXPECT_FALSE(tool->HasOverlay());
    }
}

TEST_F(CropToolModeTest, ACropInASecondWindowTakesTheDarkeningAlongAndTheFirstCropLeavesItThere)
{
    Drag(GPoint(10, 10), GPoint(29, 29));
    ASSERT_EQ(pictureView->GetViewEffects().size(), 4u);
    // A crop in the other window while the first is still open.
    other = std::make_unique<BV::Picture>(GPoint(40, 30));
    ASSERT_TRUE(other->PushDefaultModalSession());
    seltest::MenuView view(other.get());
    activeOther = true;
    tool->OnMouseDown(&view, GPoint(5, 5), GPoint(5, 5), ToolMode::LeftButton, ToolMode::ButtonLeft);
    tool->OnMouseMove(&view, GPoint(14, 14), GPoint(14, 14), ToolMode::LeftButton);
    tool->OnMouseUp(&view, GPoint(14, 14), GPoint(14, 14), 0, ToolMode::ButtonLeft);
    ASSERT_EQ(other->GetTopModalSession()->GetType(), BV::Session::TypeCropModal);
    EXPECT_TRUE(pictureView->GetViewEffects().empty());
    ASSERT_EQ(otherView->GetViewEffects().size(), 4u);
    EXPECT_EQ(tool->GetDarkening(1)->GetRect(), GRect(0, 0, 40, 5));
    // The first crop ends: the second window keeps its darkening until its own crop ends.
    EXPECT_TRUE(m_picture->PopModalSession(BV::Picture::PopCancel));
    EXPECT_EQ(otherView->GetViewEffects().size(), 4u);
    EXPECT_TRUE(tool->OnKeyDown(&view, ToolKeyInfo{27, true, 0}));
    EXPECT_TRUE(otherView->GetViewEffects().empty());
    EXPECT_EQ(tool->GetDarkenedView(), nullptr);
}

} // namespace
