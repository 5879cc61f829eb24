// The fast-preview window: what OK, Cancel, Esc and the close box ask of the parameter panel, the
// layout on resize, its minimum size, the working copy's panel inside it, and a look at it with
// a photo.
#include "PreviewTestEffect.h"

#include "Core.h"
#include "GuiTestSupport.h"
#include "Object.h"
#include "OracleTools.h"
#include "PixelMemory.h"
#include "SkinColors.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TButton.h"
#include "TEffectParameterDlg.h"
#include "TImage.h"
#include "TPreviewBoxDlg.h"
#include "TPreviewBoxEx3.h"
#include "TPreviewBoxEx3Thread.h"
#include "TSpeedButton.h"
#include "TThread.h"
#include "window.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Opens the preview window on a copy of the layer's effect and checks what the user's actions
// change in the layer, the window's layout, its ownership and the pixels it shows. SetUp builds a
// layer with the test effect attached and a parameter panel on that layer. Open then gives a
// parameter copy to a new window, and Serve runs messages and the render thread until the views
// are settled. Edits go to the copy through CopyPanel, so a test compares LayerEffect with Copy,
// or the two view images, after calling Serve. Close requests are collected in m_closes.
class PreviewWindowTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        testenv::UsePixelMemory();
        PreviewTestEffect::ResetCounters();
        PreviewTestEffect::withPanel = true;
        g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
        // This choice is set on the class rather than on one window, so it is put back before and
        // after each test. The layout test counts on two views.
        TPreviewBoxEx3::SetSinglePreview(false);
        Core::SetEffectSrv(&m_service);
        m_layer = std::make_unique<BV::Object>(GPoint(0, 0), GPoint(400, 300), nullptr);
        // Red is taken from x and green from y, so the colour expected in the view test depends on
        // the place it is read from.
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                *m_layer->GetPixels()->GetPixelPtr(x, y) =
                    0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y) << 8;
        // The layer owns the attached effect from here on. TearDown relies on that when it expects
        // no effect alive after the layer is freed.
        ASSERT_TRUE(m_layer->AttachEffect(m_service.CreateEffect(kPreviewTestEffectId, true, -1), 0));
        LayerEffect()->key = 0x21;
        m_panel = std::make_unique<TEffectParameterDlg>(nullptr, &m_service);
        // The panel lives in a window, as in the main window's column.
        m_panel->SetParentWindow(m_host.get());
        m_panel->SetLayer(m_layer.get());
    }
    void TearDown() override
    {
        // The window goes first because it was built with plain pointers to the panel and the
        // layer, then the panel, which was given the layer. The service is withdrawn from Core
        // only when no user of it is left.
        m_dlg.reset();
        m_panel.reset();
        m_layer.reset();
        Core::SetEffectSrv(nullptr);
        TPreviewBoxEx3::SetSinglePreview(false);
        GuiFixture::TearDown();
        EXPECT_EQ(PreviewTestEffect::alive.load(), 0);
    }

    // Looked up on each call and not stored, so it still finds the right effect after a test has
    // replaced m_layer.
    PreviewTestEffect* LayerEffect() { return static_cast<PreviewTestEffect*>(m_layer->GetEffect()); }
    // Like CopyPanel, usable only while m_dlg exists.
    PreviewTestEffect* Copy() { return static_cast<PreviewTestEffect*>(m_dlg->GetWorkingCopy()); }
    PreviewTestPanel* CopyPanel() { return static_cast<PreviewTestPanel*>(m_dlg->GetEffectPanel()); }

    // The window as the parameter panel opens it: on a copy of the layer's effect. Its close
    // requests are recorded.
    void Open()
    {
        Effect* copy = m_service.CreateEffect(kPreviewTestEffectId, true, -1);
        ASSERT_NE(copy, nullptr);
        // The parameters are copied before UpdatePanel, so that the copy's control starts from the
        // layer's key.
        copy->CopyParamsFrom(LayerEffect());
        copy->UpdatePanel();
        // The window takes over the copy and frees it with itself; the test that counts living
        // effects checks this.
        m_dlg = std::make_unique<TPreviewBoxDlg>(nullptr, m_panel.get(), copy, m_layer.get());
        m_dlg->OnClosePreview = [this](bool take) { m_closes.push_back(take); };
        m_dlg->Show();
        Serve();
    }
    // The message loop and the preview's posted views, until the preview is idle.
    void Serve()
    {
        // Idle means 30 rounds in a row in which no posted call ran and the thread was ready. A
        // single busy round sets the count back to 0, since a finished render can still post its
        // view. After 3000 rounds the loop gives up without reporting a failure, and the caller's
        // checks decide.
        int quiet = 0;
        for (int i = 0; i < 3000 && quiet < 30; ++i)
        {
            Pump();
            const bool ran = TThread::CheckSynchronize(0);
            quiet = (!ran && m_dlg->GetPreviewBox()->GetThread()->IsReady()) ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    EffectSrv m_service{kPreviewTestEffects};
    std::unique_ptr<BV::Object> m_layer;
    std::unique_ptr<TEffectParameterDlg> m_panel;
    std::unique_ptr<TPreviewBoxDlg> m_dlg;
    std::vector<bool> m_closes;
};

TEST_F(PreviewWindowTest, OkTakesTheCopysParametersAndCancelEscAndTheCloseBoxDoNot)
{
    const struct
    {
        const char* name;
        std::function<void()> act;
        bool take;
    } cases[] = {
        {"OK", [this] { SendMessageA(m_dlg->GetOkButton()->GetHandle(), BM_CLICK, 0, 0); }, true},
        {"Cancel", [this] { SendMessageA(m_dlg->GetCancelButton()->GetHandle(), BM_CLICK, 0, 0); }, false},
        {"Esc",
         [this]
         {
             SetActiveWindow(m_dlg->GetHandle());
             SetFocus(m_dlg->GetHandle());
             m_display->InjectKey(VK_ESCAPE, true);
             m_display->InjectKey(VK_ESCAPE, false);
             // The program's loop, which offers keys to the form's shortcuts.
             Application->ProcessMessages();
         },
         false},
        {"close box", [this] { EXPECT_FALSE(m_dlg->CloseWindow()); }, false},
    };
    for (const auto& c : cases)
    {
        // The OK case leaves 0x77 in the layer, so each case has to start again from 0x21 or the
        // cases after it would fail.
        LayerEffect()->key = 0x21;
        m_closes.clear();
        Open();
        // The user moves the copy's control in the window.
        CopyPanel()->KeyBar->SetPosition(0x77);
        ASSERT_EQ(Copy()->key, 0x77) << c.name;
        c.act();
        // The buttons only queue the close request. OnClosePreview runs once the messages are
        // served, so m_closes must not be read before this.
        Serve();
        EXPECT_EQ(m_closes, std::vector<bool>{c.take}) << c.name;
        EXPECT_EQ(LayerEffect()->key, c.take ? 0x77 : 0x21) << c.name;
        // The window waits for the panel to close it.
        EXPECT_TRUE(m_dlg->GetVisible()) << c.name;
        m_dlg.reset();
    }
}

TEST_F(PreviewWindowTest, ResizingKeepsTheEffectPanelAtTheRightEdgeAndTheButtonsCentredUnderIt)
{
    Open();
    TForm* panel = m_dlg->GetEffectPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetParent(), m_dlg.get());
    EXPECT_TRUE(panel->GetVisible());
    // The odd size exercises the rounding, and the return to 700 by 500 shows that shrinking lays
    // out the same as growing.
    for (const auto& [w, h] : {std::pair{700, 500}, {1000, 700}, {1301, 901}, {700, 500}})
    {
        m_dlg->SetBounds(10, 10, w, h);
        Serve();
        const int cw = m_dlg->GetClientWidth(), ch = m_dlg->GetClientHeight();
        TPreviewBoxEx3* box = m_dlg->GetPreviewBox();
        EXPECT_EQ(box->GetWidth(), cw - 208) << w;
        EXPECT_EQ(box->GetHeight(), ch) << w;
        EXPECT_EQ(panel->GetLeft(), cw - 208) << w;
        EXPECT_EQ(panel->GetLeft() + panel->GetWidth(), cw) << w;
        // With a client height of 500 the panel's top is 360 / 2 = 180 and the buttons' top is
        // 305.
        EXPECT_EQ(panel->GetTop(), (ch - 120 - 25 + 5) / 2) << w;
        TButton* ok = m_dlg->GetOkButton();
        TButton* cancel = m_dlg->GetCancelButton();
        EXPECT_EQ(ok->GetTop(), panel->GetTop() + 125) << w;
        EXPECT_EQ(cancel->GetTop(), ok->GetTop()) << w;
        EXPECT_EQ(cancel->GetLeft(), ok->GetLeft() + 78) << w;
        // Centred under the panel: as much room left of OK as right of Cancel (one pixel for the odd rest).
        const int leftRoom = ok->GetLeft() - panel->GetLeft();
        // The buttons and their gap take 78 + 73 = 151 of the 208 pixels. The remaining 57 cannot
        // be halved, so the two sides differ by at least one.
        const int rightRoom = panel->GetLeft() + 208 - (cancel->GetLeft() + 73);
        EXPECT_LE(std::abs(leftRoom - rightRoom), 1) << w;
        // Two views share the box's width less 40: a client width of 700 gives (700 - 248) / 2 =
        // 226 each.
        EXPECT_EQ(box->GetViewWidth(), (cw - 208 - 40) / 2) << w;
        EXPECT_EQ(box->GetViewHeight(), ch - 50) << w;
    }
}

TEST_F(PreviewWindowTest, TheWindowIsNeverSmallerThan700By500)
{
    Open();
    const GcSizeConstraints limits = m_dlg->GetMinimumSize();
    EXPECT_EQ(limits.minWidth, 700);
    EXPECT_EQ(limits.minHeight, 500);
    EXPECT_GE(limits.maxWidth, 700);
    // The limit also holds for a size set by the program, not just for the values reported above.
    m_dlg->SetBounds(10, 10, 300, 200);
    Serve();
    EXPECT_EQ(m_dlg->GetWidth(), 700);
    EXPECT_EQ(m_dlg->GetHeight(), 500);
}

TEST_F(PreviewWindowTest, ClosingFreesTheCopyAndItsPanelAfterTakingThePanelOut)
{
    Open();
    EXPECT_EQ(PreviewTestEffect::alive.load(), 3); // the layer's, the copy and its render instance
    m_dlg.reset();
    EXPECT_EQ(PreviewTestEffect::alive.load(), 1);
    // A close request still queued for the window finds nobody.
    Open();
    SendMessageA(m_dlg->GetCancelButton()->GetHandle(), BM_CLICK, 0, 0);
    // Destroyed before any message is pumped, so the request from the click is still waiting. Pump
    // is used afterwards because Serve needs a window.
    m_dlg.reset();
    Pump();
    EXPECT_TRUE(m_closes.empty());
}

TEST_F(PreviewWindowTest, ThePreviewShowsTheLayersPixelsBeforeTheEffectAndTheCopysRender)
{
    // With 0 in the layer and 0x40 in the copy, a difference of 0x404040 between the views can
    // only come from the copy's key.
    LayerEffect()->key = 0x00;
    Open();
    CopyPanel()->KeyBar->SetPosition(0x40);
    // The panel's change reaches the window as the parameter panel passes it on.
    m_dlg->RequestPreview();
    Serve();
    TPreviewBoxEx3* box = m_dlg->GetPreviewBox();
    ASSERT_GE(box->GetZoom(), 15);
    // Layer pixels per view pixel: zoom 15 gives 1, zoom 16 gives 2. The assertion above keeps
    // this from being 0 or negative.
    const int s = box->GetZoom() - 14;
    auto pixel = [](TImage* image, int x, int y)
    { return static_cast<uint32_t*>(image->GetPicture()->GetBitmap()->GetScanLine(y))[x] & 0xFFFFFFu; };
    const int x = box->GetViewWidth() / 2, y = box->GetViewHeight() / 2;
    const uint32_t before = pixel(box->GetBeforeImage(), x, y);
    // The offset counts view pixels, so it is added before scaling. At s = 2, offset 10 and x = 90
    // lead to layer column 200.
    const int sx = (box->GetOffsetX() + x) * s, sy = (box->GetOffsetY() + y) * s;
    ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < 400 && sy < 300);
    EXPECT_EQ(before, *m_layer->GetPixels(true)->GetPixelPtr(sx, sy) & 0xFFFFFFu);
    EXPECT_EQ(pixel(box->GetAfterImage(), x, y), before ^ 0x404040u);
}

// A photo in the window with two views and with one, for a look (BROVISTA_SHOTS).
TEST_F(PreviewWindowTest, LooksRightWithAPhoto)
{
    REQUIRE_TOOLS("convert-im6.q16");
    char folder[] = "/tmp/preview-photo-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string bmp = std::string(folder) + "/rose.bmp";
    // The picture is built into ImageMagick, so no input file is needed. The exclamation mark
    // forces 640 by 420 whatever the proportions.
    ASSERT_EQ(std::system(("convert-im6.q16 rose: -resize 640x420! -type TrueColor BMP3:" + bmp).c_str()), 0);
    TBitmap photo;
    photo.LoadFromFile(bmp.c_str());
    // The rows are read below as one uint32_t per pixel, which needs this format.
    photo.SetPixelFormat(pf32bit);
    // The file has to go first, as rmdir removes only an empty folder.
    std::remove(bmp.c_str());
    rmdir(folder);
    m_layer =
        std::make_unique<BV::Object>(GPoint(0, 0), GPoint(photo.GetWidth(), photo.GetHeight()), nullptr);
    for (int y = 0; y < photo.GetHeight(); ++y)
    {
        const auto* row = static_cast<const uint32_t*>(photo.GetScanLine(y));
        for (int x = 0; x < photo.GetWidth(); ++x)
            *m_layer->GetPixels()->GetPixelPtr(x, y) = row[x] | 0xFF000000u;
    }
    ASSERT_TRUE(m_layer->AttachEffect(m_service.CreateEffect(kPreviewTestEffectId, true, -1), 0));
    // The panel was given the first layer in SetUp, and that one is gone, so it must get the new
    // layer before Open.
    m_panel->SetLayer(m_layer.get());
    LayerEffect()->key = 0x00;
    Open();
    CopyPanel()->KeyBar->SetPosition(0xFF);
    m_dlg->RequestPreview();
    m_dlg->SetBounds(20, 20, 1000, 560);
    m_clock.Advance(200);
    Serve();
    TPreviewBoxEx3* box = m_dlg->GetPreviewBox();
    const int x = box->GetViewWidth() / 3, y = box->GetViewHeight() / 3;
    auto pixel = [](TImage* image, int px, int py)
    { return static_cast<uint32_t*>(image->GetPicture()->GetBitmap()->GetScanLine(py))[px] & 0xFFFFFFu; };
    // The inverted photo beside the photo.
    EXPECT_EQ(pixel(box->GetAfterImage(), x, y), pixel(box->GetBeforeImage(), x, y) ^ 0xFFFFFFu);
    const char* dir = std::getenv("BROVISTA_SHOTS");
    if (dir)
        win32::SaveWindowPng(m_dlg->GetHandle(), std::string(dir) + "/preview-window-two-views.png");
    box->GetSingleButton()->OnClick(nullptr);
    m_clock.Advance(200);
    Serve();
    EXPECT_FALSE(box->GetBeforeImage()->GetVisible());
    // The single view has the whole width less the same 40, no longer halved.
    EXPECT_EQ(box->GetViewWidth(), box->GetWidth() - 40);
    // The middle of the one view shows the middle of the photo, inverted.
    const int s = box->GetZoom() - 14;
    // Zoom and offsets are read again, as the change to one view may have altered them.
    ASSERT_GE(s, 1);
    const int cx = box->GetViewWidth() / 2, cy = box->GetViewHeight() / 2;
    const int sx = (box->GetOffsetX() + cx) * s, sy = (box->GetOffsetY() + cy) * s;
    ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < photo.GetWidth() && sy < photo.GetHeight());
    // Inverting twice gives the original, so the shown pixel is turned back and compared with the
    // layer's.
    EXPECT_EQ(pixel(box->GetAfterImage(), cx, cy) ^ 0xFFFFFFu,
              *m_layer->GetPixels(true)->GetPixelPtr(sx, sy) & 0xFFFFFFu);
    if (dir)
        win32::SaveWindowPng(m_dlg->GetHandle(), std::string(dir) + "/preview-window-one-view.png");
}

} // namespace
