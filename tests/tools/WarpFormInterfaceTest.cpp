// The warp dialog seen only through the core's warp-form interface, as the task assistant's page
// and the warp command's undoable action use it: made through the core's host, initialised on a
// layer, fitted, docked without its dialog buttons, and applied into the layer.
#include "CoreHost.h"
#include "GuiTestSupport.h"
#include "PictureCommands.h"
#include "UndoTestSupport.h"
#include "WarpForm.h"

#include <cstring>
#include <memory>
#include <string>

// Made beside the dialog's own tests: the one place that knows the dialog's class.
std::unique_ptr<WarpForm> NewWarpDialog();

namespace
{

class WarpFormInterfaceTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        undotest::UsePixelMemory();
        g_coreHost.createWarpForm = [] { return NewWarpDialog(); };
        m_picture.reset(undotest::MakePicture(GPoint(160, 120), {GRect(20, 10, 90, 70)}, 5));
        ASSERT_TRUE(m_picture->PushDefaultModalSession());
    }
    void TearDown() override
    {
        g_coreHost.createWarpForm = nullptr;
        m_picture.reset();
        GuiFixture::TearDown();
    }
    // A left-button drag across the middle of the form's preview.
    void Drag(WarpForm& form)
    {
        auto* window = dynamic_cast<TForm*>(&form);
        ASSERT_NE(window, nullptr);
        window->Show();
        Pump();
        const TPoint from = window->ClientToScreen(TPoint(330, 250));
        m_display->InjectMouseMove(from.x, from.y);
        m_display->InjectButton(from.x, from.y, 1, true);
        Pump();
        for (int i = 1; i <= 5; ++i)
        {
            m_display->InjectMouseMove(from.x + 12 * i, from.y + 5 * i);
            Pump();
        }
        m_display->InjectButton(from.x + 60, from.y + 25, 1, false);
        Pump();
    }
    std::unique_ptr<BV::Picture> m_picture;
};

} // namespace

TEST_F(WarpFormInterfaceTest, ApplyChangesTheLayerOnlyAfterAStroke)
{
    std::unique_ptr<WarpForm> form = g_coreHost.CreateWarpForm();
    ASSERT_NE(form, nullptr);
    PixMapARGB32* pixels = m_picture->GetLayer(0)->GetPixels();
    ASSERT_TRUE(form->InitWarp(pixels, nullptr));
    form->HideDialogButtons();
    form->FitView();
    const PixMapARGB32 before(*pixels);
    EXPECT_FALSE(form->ApplyWarp());
    EXPECT_EQ(std::memcmp(before.GetBits(), pixels->GetBits(), 160 * 120 * 4), 0);

    Drag(*form);
    EXPECT_EQ(std::memcmp(before.GetBits(), pixels->GetBits(), 160 * 120 * 4), 0)
        << "strokes change no layer";
    ASSERT_TRUE(form->ApplyWarp());
    EXPECT_NE(std::memcmp(before.GetBits(), pixels->GetBits(), 160 * 120 * 4), 0);
}

TEST_F(WarpFormInterfaceTest, HiddenDialogButtonsLeaveNoOkOrCancel)
{
    std::unique_ptr<WarpForm> form = g_coreHost.CreateWarpForm();
    ASSERT_TRUE(form->InitWarp(m_picture->GetLayer(0)->GetPixels(), nullptr));
    auto* window = dynamic_cast<TForm*>(form.get());
    window->Show();
    Pump();
    const raster::OwnedSurface shown = win32::ReadWindowPixels(window->GetHandle());
    form->HideDialogButtons();
    window->Invalidate();
    Pump();
    UpdateWindow(window->GetHandle());
    const raster::OwnedSurface docked = win32::ReadWindowPixels(window->GetHandle());
    Save(docked, "warp-dialog-docked");
    // OK and Cancel lay in the panel below the settings: that area changed.
    const TPoint ok = window->ClientToScreen(TPoint(30, 520));
    const int x = ok.x - window->GetLeft(), y = ok.y - window->GetTop();
    int changed = 0;
    for (int dy = -6; dy <= 30; ++dy)
        for (int dx = 0; dx < 70; ++dx)
            changed += PixelAt(shown, x + dx, y + dy) != PixelAt(docked, x + dx, y + dy);
    EXPECT_GT(changed, 100);
}

TEST_F(WarpFormInterfaceTest, ActionAppliesTheFormAndUndoRestoresTheLayer)
{
    std::unique_ptr<WarpForm> form = g_coreHost.CreateWarpForm();
    ASSERT_TRUE(form->InitWarp(m_picture->GetLayer(1)->GetPixels(), nullptr));
    form->FitView();
    Drag(*form);
    const std::string before = undotest::Snapshot(*m_picture);
    ASSERT_TRUE(PictureCommands::Warp(*m_picture, 1, form.get()));
    const std::string after = undotest::Snapshot(*m_picture);
    EXPECT_NE(after, before);
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(undotest::FirstDifference(undotest::Snapshot(*m_picture), before), "same");
    ASSERT_TRUE(m_picture->Redo());
    EXPECT_EQ(undotest::FirstDifference(undotest::Snapshot(*m_picture), after), "same");
}

TEST_F(WarpFormInterfaceTest, NoFormWithoutAProgramAround)
{
    g_coreHost.createWarpForm = nullptr;
    EXPECT_EQ(g_coreHost.CreateWarpForm(), nullptr);
}
