// The object manager: thumbnail sizes, names cut to their room, rows topmost first, clicks that
// make a layer current or show and hide it (never the last visible one), the controls that follow
// the current layer, and the main window keeping it in step with the active picture.
#include "TObjectManager.h"

#include "GcComboBox.h"
#include "GcTrackBar.h"
#include "ObjectDialogsFixture.h"
#include "PictureCommands.h"
#include "Png.h"
#include "RStr.h"
#include "TCustomControl.h"
#include "TForm.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TScrollBar.h"
#include "windows.h"

#include <string>

namespace
{

class TObjectManagerTest : public apptest::ObjectDialogsFixture
{
  protected:
    void SetUp() override
    {
        ObjectDialogsFixture::SetUp();
        // Docked beside the picture area, as in the right-hand column.
        m_form->SetBounds(0, 0, 900, 600);
        m_manager = std::make_unique<TObjectManager>(nullptr, m_form.get());
        m_manager->SetParentWindow(m_form.get());
        m_manager->SetBounds(680, 40, 189, 244);
        m_manager->Show();
        m_manager->DoLayout();
        m_form->ObjectManager = m_manager.get();
        Pump();
    }
    void TearDown() override
    {
        if (m_form)
            m_form->ObjectManager = nullptr;
        m_manager.reset();
        ObjectDialogsFixture::TearDown();
    }
    // A picture of three layers: the background and two objects, the upper one current.
    BV::Picture* OpenThreeLayers()
    {
        TPicFrame* frame = Open(GPoint(400, 300));
        EXPECT_NE(frame, nullptr);
        BV::Picture* picture = frame->GetPicture();
        AddObject(*picture, GRect(20, 20, 220, 170), 2)->SetName("Lower object");
        AddObject(*picture, GRect(150, 100, 380, 280), 3)->SetName("Upper object");
        m_manager->SetPicture(picture);
        Pump();
        return picture;
    }
    // A click into the middle of a row's cell.
    void Click(int column, int row)
    {
        const TRect r = m_manager->CellRect(column, row);
        m_manager->GridMouseDown(0, column == 0 ? 8 : (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Pump();
    }
    std::string Warning() const { return LoadRStrGString(49748).GetData(); }

    std::unique_ptr<TObjectManager> m_manager;
};

TEST_F(TObjectManagerTest, ThumbnailSizes)
{
    struct Case
    {
        int w, h;
        GPoint expected;
    };
    for (const Case& c : {Case{400, 100, {32, 8}}, Case{300, 300, {20, 20}}, Case{10, 1000, {1, 20}},
                          Case{160, 100, {32, 20}}, Case{159, 100, {31, 20}}, Case{1000, 1, {32, 1}}})
        EXPECT_EQ(TObjectManager::ThumbnailSize(c.w, c.h), c.expected) << c.w << " x " << c.h;
}

TEST_F(TObjectManagerTest, LongNamesAreCutAtWholeCharactersToFitTheirRoom)
{
    // Six pixels a character, whatever its bytes.
    const auto measure = [](const std::string& s)
    {
        int chars = 0;
        for (unsigned char c : s)
            chars += (c & 0xC0) != 0x80;
        return chars * 6;
    };
    EXPECT_EQ(TObjectManager::FitName("Short", 60, measure), "Short");
    // 60 pixels less 18 for the dots leave seven characters.
    EXPECT_EQ(TObjectManager::FitName("A rather long name", 60, measure), "A rathe...");
    EXPECT_EQ(TObjectManager::FitName("Anything", 0, measure), "Anything");
    // "Größenänderung": the cut never splits a two-byte character.
    EXPECT_EQ(TObjectManager::FitName("Gr\xC3\xB6\xC3\x9F"
                                      "en\xC3\xA4nderung",
                                      36, measure),
              "Gr\xC3\xB6...");
    EXPECT_EQ(TObjectManager::FitName("Gr\xC3\xB6\xC3\x9F"
                                      "en\xC3\xA4nderung",
                                      42, measure),
              "Gr\xC3\xB6\xC3\x9F...");
    const std::string umlauts = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4";
    for (const std::string& name : {std::string("A rather long name"), umlauts})
        for (int room = 1; room < 80; ++room)
        {
            const std::string fitted = TObjectManager::FitName(name, room, measure);
            if (fitted == name)
                continue;
            EXPECT_LE(measure(fitted), std::max(room, measure("..."))) << room;
            if (fitted.size() < 4)
                continue;
            EXPECT_NE(static_cast<unsigned char>(fitted[fitted.size() - 4]) & 0xC0, 0xC0)
                << "a lead byte without its continuation before the dots, room " << room;
        }
}

TEST_F(TObjectManagerTest, RowsShowTheTopmostLayerFirstAndAClickMakesALayerCurrent)
{
    BV::Picture* picture = OpenThreeLayers();
    ASSERT_EQ(m_manager->GetRowCount(), 3);
    EXPECT_EQ(m_manager->LayerOfRow(0), 2);
    EXPECT_EQ(m_manager->LayerOfRow(2), 0);
    EXPECT_EQ(m_manager->GetCurrentIndex(), 2);
    EXPECT_TRUE(m_manager->ModeBox->IsEnabled());

    Click(1, 1);
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 1);
    EXPECT_EQ(m_manager->GetCurrentIndex(), 1);

    // The background's mix and transparency cannot change.
    Click(1, 2);
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 0);
    EXPECT_FALSE(m_manager->ModeBox->IsEnabled());
    EXPECT_FALSE(m_manager->TransEdit->GetEnabled());
    EXPECT_FALSE(m_manager->TransBar->IsEnabled());
    EXPECT_FALSE(m_manager->Label1->GetEnabled());
    EXPECT_FALSE(m_manager->Label2->GetEnabled());

    // The picture's own change of the current layer reaches the manager through the main window.
    picture->SetCurrentLayer(2);
    Pump();
    EXPECT_EQ(m_manager->GetCurrentIndex(), 2);
    EXPECT_TRUE(m_manager->ModeBox->IsEnabled());

    if (const char* shots = std::getenv("BROVISTA_SHOTS"))
    {
        m_manager->GetForm()->Repaint();
        Pump();
        EXPECT_TRUE(display::SavePng(win32::ReadWindowPixels(m_manager->GetForm()->GetHandle()),
                                     std::string(shots) + "/object-manager.png", display::PngAlpha::Opaque));
    }
}

TEST_F(TObjectManagerTest, TheGridShowsEachLayersThumbnailAndTheCurrentMark)
{
    OpenThreeLayers();
    m_manager->ObjectGrid->Repaint();
    Pump();
    const raster::OwnedSurface shot = win32::ReadWindowPixels(m_manager->ObjectGrid->GetHandle());
    ASSERT_GT(shot.height, 3 * TObjectManager::kRowHeight);
    // 400 x 300 gives 20-high thumbnails 26 wide, origin (cell left + 3 + 4, cell top + 2).
    const GPoint size = TObjectManager::ThumbnailSize(400, 300);
    ASSERT_EQ(size, GPoint(26, 20));
    const int left = m_manager->CellRect(1, 0).left + (32 - size.x) / 2 + 4;
    auto rgb = [&](int x, int y) { return shot.Row(y)[x] & 0xFFFFFFu; };
    // The current (top) row's mark is red, the background's black inside white.
    EXPECT_EQ(rgb(left - 1, 2 - 1), 0xFF0000u);
    EXPECT_EQ(rgb(left - 2, 2 - 2), 0xFF0000u);
    EXPECT_EQ(rgb(left - 1, 2 * 24 + 1), 0x000000u);
    EXPECT_EQ(rgb(left - 2, 2 * 24), 0xFFFFFFu);
    // Each row shows its layer alone: the upper object leaves the top-left corner uncovered, where
    // the background's thumbnail shows its painted pixels.
    EXPECT_NE(rgb(left + 1, 2 + 1), rgb(left + 1, 2 * 24 + 2 + 1));
    EXPECT_NE(rgb(left + size.x - 2, 2 + size.y - 2), rgb(left + 1, 2 + 1));
}

TEST_F(TObjectManagerTest, ManyLayersScrollAndTheCurrentRowIsScrolledIntoView)
{
    TPicFrame* frame = Open(GPoint(200, 200));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();
    for (int i = 0; i < 11; ++i)
        AddObject(*picture, GRect(i * 10, i * 10, i * 10 + 50, i * 10 + 50), 5 + i);
    m_manager->SetPicture(picture);
    Pump();
    ASSERT_EQ(m_manager->GetRowCount(), 12);
    const int visible = m_manager->ObjectGrid->GetHeight() / TObjectManager::kRowHeight;
    ASSERT_LT(visible, 12);
    EXPECT_TRUE(m_manager->GridScroll->GetVisible());
    EXPECT_EQ(m_manager->GetTopRow(), 0);

    // The background, in the bottom row, becomes the last visible row.
    picture->SetCurrentLayer(0);
    Pump();
    EXPECT_EQ(m_manager->GetTopRow(), 12 - visible);
    EXPECT_EQ(m_manager->GridScroll->GetPosition(), 12 - visible);
    // Back to the topmost object: its row becomes the top row.
    picture->SetCurrentLayer(11);
    Pump();
    EXPECT_EQ(m_manager->GetTopRow(), 0);

    // A click lands on the row shown there, scrolled or not.
    m_manager->GridScroll->SetPosition(3);
    Pump();
    EXPECT_EQ(m_manager->GetTopRow(), 3);
    Click(1, 4);
    EXPECT_EQ(picture->GetCurrentLayerIndex(), m_manager->LayerOfRow(4));
    if (const char* shots = std::getenv("BROVISTA_SHOTS"))
    {
        m_manager->GetForm()->Repaint();
        Pump();
        EXPECT_TRUE(display::SavePng(win32::ReadWindowPixels(m_manager->GetForm()->GetHandle()),
                                     std::string(shots) + "/object-manager-scrolled.png",
                                     display::PngAlpha::Opaque));
    }
}

TEST_F(TObjectManagerTest, APictureShownBeforeTheFirstLayoutGetsItsScrollBarAfterIt)
{
    TPicFrame* frame = Open(GPoint(200, 200));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();
    AddObject(*picture, GRect(10, 10, 60, 60), 5);
    TObjectManager manager(nullptr, m_form.get());
    manager.SetParentWindow(m_form.get());
    ASSERT_NO_THROW(manager.SetPicture(picture));
    manager.SetBounds(680, 300, 189, 244);
    ASSERT_NO_THROW(manager.DoLayout());
    EXPECT_FALSE(manager.GridScroll->GetVisible()) << "two rows fit";
    for (int i = 0; i < 10; ++i)
        AddObject(*picture, GRect(i, i, i + 40, i + 40), 6 + i);
    ASSERT_NO_THROW(manager.SetPicture(picture));
    EXPECT_TRUE(manager.GridScroll->GetVisible());
    // Shrunk below one row and grown again.
    manager.SetBounds(680, 300, 189, 70);
    ASSERT_NO_THROW(manager.DoLayout());
    manager.SetBounds(680, 300, 189, 600);
    ASSERT_NO_THROW(manager.DoLayout());
    EXPECT_FALSE(manager.GridScroll->GetVisible());
    EXPECT_EQ(manager.GetTopRow(), 0);
}

TEST_F(TObjectManagerTest, TheOnlyVisibleCurrentBackgroundStaysVisibleWithAWarning)
{
    TPicFrame* frame = Open(GPoint(300, 300));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();
    m_manager->SetPicture(picture);
    Click(0, 0);
    EXPECT_TRUE(picture->GetLayer(0)->IsVisible());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], Warning());
}

TEST_F(TObjectManagerTest, EyeClicksFollowTheVisibilityRules)
{
    BV::Picture* picture = OpenThreeLayers();
    BV::Layer* background = picture->GetLayer(0);
    BV::Layer* lower = picture->GetLayer(1);
    BV::Layer* upper = picture->GetLayer(2);

    // Another layer's eye toggles it.
    Click(0, 1);
    EXPECT_FALSE(lower->IsVisible());
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 2);
    Click(0, 1);
    EXPECT_TRUE(lower->IsVisible());

    // The current object visible, everything else hidden: a warning, nothing changes.
    background->SetVisible(false);
    lower->SetVisible(false);
    Click(0, 0);
    EXPECT_TRUE(upper->IsVisible());
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 2);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], Warning());

    // With the background visible, the first visible layer from the bottom becomes current and
    // the object is hidden.
    background->SetVisible(true);
    lower->SetVisible(true);
    Click(0, 0);
    EXPECT_FALSE(upper->IsVisible());
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 0);
    EXPECT_EQ(m_manager->GetCurrentIndex(), 0);
    EXPECT_EQ(m_boxes.size(), 1u);

    // A hidden current layer's eye shows it.
    picture->SetCurrentLayer(2);
    Pump();
    Click(0, 0);
    EXPECT_TRUE(upper->IsVisible());
}

TEST_F(TObjectManagerTest, TypedTransparencyIsOneUndoStepAndTheModeBoxChangesTheMixOperation)
{
    BV::Picture* picture = OpenThreeLayers();
    BV::Layer* upper = picture->GetLayer(2);
    upper->SetTransparency(10);
    m_manager->UpdateControls();
    EXPECT_EQ(m_manager->TransEdit->GetPosition(), 10);
    m_manager->TransEdit->SetPosition(30);
    m_manager->TransEditChange();
    EXPECT_EQ(upper->GetTransparency(), 30);
    EXPECT_EQ(m_manager->TransBar->GetPos(), 30);
    ASSERT_TRUE(picture->CanUndo());
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(upper->GetTransparency(), 10);
    EXPECT_FALSE(picture->CanUndo());

    m_manager->ModeBox->SetItemIndex(5, false);
    m_manager->ModeBoxChange(m_manager->ModeBox.get());
    EXPECT_EQ(upper->GetMixOp(), 5);
    EXPECT_EQ(UndoAll(*picture), 1);
    EXPECT_EQ(upper->GetMixOp(), 0);
}

TEST_F(TObjectManagerTest, ASliderDragIsOneUndoStepFromWhereItBegan)
{
    BV::Picture* picture = OpenThreeLayers();
    BV::Layer* upper = picture->GetLayer(2);
    for (int pos : {20, 40, 55})
    {
        m_manager->TransBar->SetPos(pos, false);
        m_manager->TransBarChange(m_manager->TransBar.get(), true);
        EXPECT_EQ(upper->GetTransparency(), pos);
    }
    EXPECT_FALSE(picture->CanUndo());
    m_manager->TransBarChange(m_manager->TransBar.get(), false);
    EXPECT_EQ(m_manager->TransEdit->GetPosition(), 55);
    EXPECT_EQ(UndoAll(*picture), 1);
    EXPECT_EQ(upper->GetTransparency(), 0);
}

TEST_F(TObjectManagerTest, TheMainWindowKeepsTheManagerOnTheActivePicture)
{
    TPicFrame* first = Open(GPoint(200, 100));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_manager->GetPicture(), first->GetPicture());
    EXPECT_EQ(m_manager->GetRowCount(), 1);

    // A new object through a picture command adds its row.
    auto* object = new BV::Object(GPoint(5, 5), GPoint(30, 20), first->GetPicture());
    ASSERT_TRUE(PictureCommands::AddLayer(*first->GetPicture(), object, false, 5, 5, -1));
    Pump();
    EXPECT_EQ(m_manager->GetRowCount(), 2);
    EXPECT_EQ(m_manager->GetCurrentIndex(), 1);

    TPicFrame* second = Open(GPoint(50, 50), 4);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_manager->GetPicture(), second->GetPicture());
    EXPECT_EQ(m_manager->GetRowCount(), 1);

    second->GetPicture()->SetModified(false);
    ASSERT_TRUE(second->CloseWindow());
    Pump();
    EXPECT_NE(m_manager->GetPicture(), second->GetPicture());
}

} // namespace
