// The main window's view commands: the zoom steps, the zoom bar following every zoom, fitting
// windows and pictures to each other, zooming to the selection or object, full-screen view, the
// window size limits, tiling the picture windows and the automatic fixes as single undo steps.
#include "FileCommands.h"
#include "TMainForm.h"

#include "Core.h"
#include "GButtonPhases.h"
#include "GIniFile.h"
#include "GObsBool.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcPictureFramePanel.h"
#include "GcToolBar.h"
#include "GcTrackBar.h"
#include "GuiTestSupport.h"
#include "InstallHosts.h"
#include "JpegSkinLoader.h"
#include "Layer.h"
#include "MainFormSettings.h"
#include "ModalSession.h"
#include "Object.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PictureHost.h"
#include "PixelMemory.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "SessionSrv.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "TemplateEditorPicture.h"
#include "TestEnv.h"
#include "ToolBarCommands.h"
#include "ViewCommands.h"
#include "XComboBox.h"
#include "windows.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string Str(const GString& text)
{
    return text.GetData() ? text.GetData() : "";
}

// A picture of the size with a horizontal grey ramp from lo to hi in every channel.
BV::Picture* RampPicture(int width, int height, int lo = 0, int hi = 255)
{
    auto* picture = new BV::Picture(GPoint(width, height));
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t v = uint32_t(lo + (hi - lo) * x / std::max(1, width - 1));
            // A slight blue cast, which the automatic colour correction takes away.
            const uint32_t b = std::min(255u, v + 40);
            *pixels->GetPixelPtr(x, y) = 0xFF000000u | v << 16 | v << 8 | b;
        }
    return picture;
}

TEST(MainFormViewSteps, ZoomInAndOutGoThroughTheFixedStepsThenWholeFactors)
{
    const struct
    {
        double from;
        double in;
        double out;
    } steps[] = {
        {0.05, 0.1, 0.05}, {0.1, 0.25, 0.1}, {0.2, 0.25, 0.1}, {0.25, 0.5, 0.1}, {0.3, 0.5, 0.25},
        {0.5, 1, 0.25},    {0.75, 1, 0.5},   {1, 2, 0.5},      {1.5, 2, 1},      {2, 3, 1},
        {2.5, 3, 1},       {3, 4, 2},        {7.9, 8, 6},      {19.5, 20, 18},   {20, 21, 19},
    };
    for (const auto& s : steps)
    {
        EXPECT_EQ(ViewCommands::ZoomInStep(s.from), s.in) << s.from;
        EXPECT_EQ(ViewCommands::ZoomOutStep(s.from), s.out) << s.from;
    }
}

class MainFormViewTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        testenv::UsePixelMemory();
        m_folder = fs::current_path();
        m_data.emplace("XDG_DATA_HOME", testenv::MakeScratchDir("viewdata").c_str());
        fs::create_directories(GetUserDataFolder().GetData());
        m_savedConfig = g_config;
        m_savedColors = g_skinColors;
        g_config.autoSize = true;
        m_savedPictureHost = g_pictureHost;
        const std::string skins = testenv::SkinsFolder();
        ASSERT_TRUE(fs::exists(skins + "Main.skin")) << "the generated skin set is not built";
        // The track bar reads its images from the program's skins folder.
        m_programDir.emplace("BROVISTA_PROGRAM_DIR",
                             fs::path(skins).parent_path().parent_path().parent_path().parent_path().c_str());
        g_skinColors.Read(GetSkinsFolder());
        m_skinLoader = std::make_unique<JpegSkinLoader>();
        m_skins = std::make_unique<SkinSrv>(GFileName(skins.c_str()));
        m_previousSkins = SkinSrv::GetInstance();
        SkinSrv::SetInstance(m_skins.get());
        // The Core holds the adapt-window-size setting; its services are not needed here.
        m_core = std::make_unique<Core>();
        Core::SetSessionSrv(&m_sessions);
        InstallHosts();
        WriteSetting("Frames", "Maximize", 0);
        m_form = std::make_unique<TMainForm>(nullptr, MainFormServices{});
        MainForm = m_form.get();
        m_form->Show();
        Pump();
        m_form->SetBounds(0, 0, 1200, 1100);
        Pump();
    }
    void TearDown() override
    {
        if (m_form)
        {
            CloseAll();
            if (m_ownPanel)
            {
                m_form->FramePanel = m_layoutPanel;
                delete m_ownPanel;
            }
        }
        MainForm = nullptr;
        m_form.reset();
        RemoveHosts();
        Core::SetSessionSrv(nullptr);
        m_core.reset();
        SkinSrv::SetInstance(m_previousSkins);
        m_skins.reset();
        m_skinLoader.reset();
        m_programDir.reset();
        g_config = m_savedConfig;
        g_skinColors = m_savedColors;
        g_pictureHost = m_savedPictureHost;
        TPicFrame::SetHighQualityRendering(false);
        m_data.reset();
        fs::current_path(m_folder);
        GuiFixture::TearDown();
    }

    static void WriteSetting(const char* section, const char* key, int value)
    {
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        ASSERT_TRUE(ini);
        ASSERT_TRUE(ini->WriteInt(section, key, value));
    }

    // A picture area of its own of that size, windows restored in it.
    void UsePanel(int width, int height)
    {
        CloseAll();
        if (!m_ownPanel)
        {
            m_layoutPanel = m_form->FramePanel;
            m_ownPanel = new GcPictureFramePanel(nullptr, m_form.get());
            m_ownPanel->SetParentWindow(m_form.get());
            m_ownPanel->SetMaximizedMode(false);
            m_form->FramePanel = m_ownPanel;
        }
        m_ownPanel->SetBounds(0, 0, width, height);
        Pump();
    }
    void CloseAll()
    {
        GcPictureFramePanel* panel = m_form->FramePanel;
        // Closed without the question that a modified picture's window asks.
        while (panel && !panel->GetFrames().empty())
        {
            SkinForm* last = panel->GetFrames().back();
            if (auto* frame = dynamic_cast<TPicFrame*>(last); frame && frame->GetPicture())
                frame->GetPicture()->SetModified(false);
            if (!last->CloseWindow())
                break;
        }
        Pump();
    }
    TPicFrame* Open(BV::Picture* picture)
    {
        TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
        Pump();
        return frame;
    }
    void Click(const char* item)
    {
        TMenuItem* menuItem = m_form->FindMenuItem(item);
        ASSERT_NE(menuItem, nullptr) << item;
        ASSERT_TRUE(menuItem->OnClick) << item << " has no command";
        menuItem->Click();
        Pump();
    }
    // The zoom bar's list box: its entry count, selected entry and text.
    std::string ComboText() { return Str(m_form->ToolBars().ZoomComboBox->GetText()); }
    void ClickOn(GcComponent* component)
    {
        const GPoint p =
            component->ClientToScreen(GPoint(component->GetWidth() / 2, component->GetHeight() / 2));
        m_display->InjectMouseMove(p.x, p.y);
        Pump();
        m_display->InjectButton(p.x, p.y, 1, true);
        Pump();
        m_display->InjectButton(p.x, p.y, 1, false);
        Pump();
    }

    fs::path m_folder;
    std::optional<testenv::ScopedEnv> m_data;
    MainFormSettings m_savedConfig;
    SkinColors m_savedColors;
    PictureHost m_savedPictureHost;
    std::optional<testenv::ScopedEnv> m_programDir;
    std::unique_ptr<JpegSkinLoader> m_skinLoader;
    std::unique_ptr<SkinSrv> m_skins;
    SkinSrv* m_previousSkins = nullptr;
    std::unique_ptr<Core> m_core;
    BV::SessionSrv m_sessions;
    std::unique_ptr<TMainForm> m_form;
    GcPictureFramePanel* m_ownPanel = nullptr;
    GcPictureFramePanel* m_layoutPanel = nullptr;
};

TEST_F(MainFormViewTest, ZoomCommandsStepTheActiveWindowAndNothingWithoutOne)
{
    // Without a window every command passes quietly.
    for (const char* item : {"ZoomInItem", "ZoomOutItem", "Zoom100MI", "ViewAllItem", "ZoomToSelectionMI",
                             "ZoomToObjectMI", "AutoContrastMI", "AutoColorMI", "CascadeFramesMI",
                             "TileFramesMatrixMI", "TileFramesHorzMI", "TileFramesVertMI"})
        Click(item);

    UsePanel(900, 700);
    TPicFrame* frame = Open(RampPicture(200, 100));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetZoom(), 1.0);
    const double in[] = {2, 3, 4};
    for (double expected : in)
    {
        Click("ZoomInItem");
        EXPECT_EQ(frame->GetZoom(), expected);
    }
    const double out[] = {3, 2, 1, 0.5, 0.25, 0.1, 0.1};
    for (double expected : out)
    {
        Click("ZoomOutItem");
        EXPECT_EQ(frame->GetZoom(), expected);
    }
    Click("Zoom100MI");
    EXPECT_EQ(frame->GetZoom(), 1.0);

    // With adaptation on, a restored window follows the zoomed picture; off, it keeps its size.
    ASSERT_TRUE(m_core->GetAdaptWindowSize().Get());
    Click("ZoomInItem");
    EXPECT_EQ(frame->GetSize(),
              GPoint(400 + frame->GetFrameWidth(false), 200 + frame->GetFrameHeight(false)));
    Click("AdaptWindowSizeMI");
    EXPECT_FALSE(m_core->GetAdaptWindowSize().Get());
    const GPoint kept = frame->GetSize();
    Click("ZoomOutItem");
    EXPECT_EQ(frame->GetZoom(), 1.0);
    EXPECT_EQ(frame->GetSize(), kept);
    Click("AdaptWindowSizeMI");
    EXPECT_TRUE(m_core->GetAdaptWindowSize().Get());
}

TEST_F(MainFormViewTest, TheZoomBarShowsEveryZoomAndItsOwnEntryOnlyWhileNeeded)
{
    UsePanel(900, 700);
    TPicFrame* frame = Open(RampPicture(300, 200));
    ASSERT_NE(frame, nullptr);
    GcComboBox* box = m_form->ToolBars().ZoomComboBox;
    GcTrackBar* slider = m_form->ToolBars().ZoomTrackBar;
    ASSERT_EQ(box->GetItemCount(), 20);
    const struct
    {
        double zoom;
        int entry;
        int count;
        const char* text;
        int slider;
    } cases[] = {
        {1.0, 6, 20, "100%", 50},
        {0.5, 3, 20, "50%", 35},
        {0.33, 2, 20, "33%", 26},
        // The entry's rounded percentage is shown, the zoom itself stays.
        {0.333, 2, 20, "33%", 26},
        {0.34, 20, 21, "34.00%", 27},
        {2.5, 20, 21, "250.0%", 70},
        {2.0, 8, 20, "200%", 65},
        {0.1, 0, 20, "10%", 0},
        {10.0, 16, 20, "1000%", 100},
        // Beyond the slider's reach it stays at its end.
        {20.0, 19, 20, "2000%", 100},
        {12.5, 20, 21, "1250%", 100},
    };
    for (const auto& c : cases)
    {
        frame->SetZoom(c.zoom, false);
        EXPECT_EQ(frame->GetZoom(), c.zoom);
        EXPECT_EQ(box->GetItemCount(), c.count) << c.zoom;
        EXPECT_EQ(box->GetItemIndex(), c.entry) << c.zoom;
        EXPECT_EQ(ComboText(), c.text) << c.zoom;
        EXPECT_EQ(slider->GetPos(), c.slider) << c.zoom;
    }

    // The box's and the slider's own changes zoom the active window.
    const auto choose = [box](int entry)
    {
        // As the box reports a choice of the user's.
        box->SetItemIndex(entry, false);
        box->GetComboBox()->OnChange(box->GetComboBox());
    };
    choose(2);
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 0.33);
    choose(9);
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 3.0);
    EXPECT_EQ(box->GetItemIndex(), 9);
    EXPECT_EQ(slider->GetPos(), 74);
    slider->SetPos(100, true);
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 10.0);
    EXPECT_EQ(box->GetItemIndex(), 16);
    slider->SetPos(0, true);
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 0.1);
    EXPECT_EQ(box->GetItemIndex(), 0);
    slider->SetPos(50, true);
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 1.0);
    EXPECT_EQ(box->GetItemIndex(), 6);
}

TEST_F(MainFormViewTest, TheZoomBoxShowsEveryZoomTextWhole)
{
    UsePanel(900, 700);
    TPicFrame* frame = Open(RampPicture(300, 200));
    ASSERT_NE(frame, nullptr);
    HWND box = m_form->ToolBars().ZoomComboBox->GetComboBox()->GetHandle();
    ASSERT_NE(box, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(box, &client));
    // The list box draws its text between its left edge and its arrow button.
    const int room = client.right - GetSystemMetrics(SM_CXVSCROLL) - 11;
    HDC dc = GetDC(box);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
    for (const double zoom : {0.317, 0.9999, 2.5, 7.77, 12.5})
    {
        frame->SetZoom(zoom, false);
        const std::string text = ComboText();
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size));
        EXPECT_LE(size.cx, room) << text << " is cut";
    }
    SelectObject(dc, previous);
    ReleaseDC(box, dc);
}

TEST_F(MainFormViewTest, NewWindowsAndTheEntirePictureCommandFitPictureAndWindow)
{
    UsePanel(1000, 700);
    // Small enough: 100 %, in a window just large enough, at the area's corner.
    TPicFrame* small = Open(RampPicture(300, 200));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetZoom(), 1.0);
    EXPECT_EQ(small->GetPosition(), GPoint(0, 0));
    EXPECT_EQ(small->GetSize(),
              GPoint(300 + small->GetFrameWidth(false), 200 + small->GetFrameHeight(false)));
    EXPECT_EQ(small->GetSkinClientSize(), GPoint(300, 200));
    EXPECT_EQ(Str(small->GetCaption()).substr(Str(small->GetCaption()).size() - 5), " 100%");

    // Too large: zoomed so that the whole picture fits the area.
    TPicFrame* large = Open(RampPicture(4000, 3000));
    ASSERT_NE(large, nullptr);
    const int fw = large->GetFrameWidth(false);
    const int fh = large->GetFrameHeight(false);
    const double fit = std::min(double(1000 - fw) / 4000, double(700 - fh) / 3000);
    EXPECT_DOUBLE_EQ(large->GetZoom(), fit);
    EXPECT_LE(large->GetLeft() + large->GetWidth(), 1000);
    EXPECT_LE(large->GetTop() + large->GetHeight(), 700);
    EXPECT_EQ(large->GetZoomedSize(), GPoint(int(4000 * fit), int(3000 * fit)));
    EXPECT_EQ(m_form->ToolBars().ZoomComboBox->GetItemCount(), 21)
        << "the fitted zoom is none of the entries";

    // The entire picture, forced: the small picture too fills the area.
    m_form->GetActiveFrame();
    small->SetActive(true);
    Pump();
    ASSERT_EQ(m_form->GetActiveFrame(), small);
    small->SetPosition(GPoint(50, 40));
    Click("ViewAllItem");
    EXPECT_EQ(small->GetPosition(), GPoint(0, 0));
    EXPECT_DOUBLE_EQ(small->GetZoom(), std::min(double(1000 - fw) / 300, double(700 - fh) / 200));
    EXPECT_LE(small->GetHeight(), 700);

    // Without AutoSize a new window takes its picture's size at 100 %, within the area from its place.
    g_config.autoSize = false;
    // (Sizes above the picture window's least size of 128 x 128.)
    TPicFrame* plain = Open(RampPicture(160, 120));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetZoom(), 1.0);
    EXPECT_EQ(plain->GetSkinClientSize(), GPoint(160, 120));
    // A window placed near the area's edge is cut there.
    plain->SetPosition(GPoint(850, 520));
    plain->SetZoom(2.0, false);
    m_form->View().FitWindowToPicture(plain);
    EXPECT_EQ(plain->GetSize(), GPoint(150, 180));
    // A maximized window keeps its size.
    plain->Maximize();
    Pump();
    const GPoint maximized = plain->GetSize();
    m_form->View().FitWindowToPicture(plain);
    EXPECT_EQ(plain->GetSize(), maximized);
}

TEST_F(MainFormViewTest, ZoomToSelectionAndObjectShowTheirAreaCentred)
{
    UsePanel(1100, 900);
    g_config.autoSize = false;
    BV::Picture* picture = RampPicture(1000, 800);
    TPicFrame* frame = Open(picture);
    ASSERT_NE(frame, nullptr);
    // A client area of 800 x 600.
    frame->SetPosition(GPoint(0, 0));
    // Twice: the first size shows the scroll bars, which take their room.
    for (int i = 0; i < 2; ++i)
    {
        frame->SetSize(GPoint(800 + frame->GetFrameWidth(true), 600 + frame->GetFrameHeight(true)));
        Pump();
    }
    ASSERT_EQ(frame->GetSkinClientSize(), GPoint(800, 600));
    const double before = frame->GetZoom();

    // No selection: nothing.
    Click("ZoomToSelectionMI");
    EXPECT_EQ(frame->GetZoom(), before);

    // 100 x 50: min(800 / 100, 600 / 50) = 8, four fifths of it.
    ASSERT_TRUE(PictureCommands::SelectRectangle(*picture, 0, GRect(300, 200, 400, 250), 0));
    ASSERT_TRUE(picture->HasSelection());
    m_core->GetAdaptWindowSize().Set(false);
    Click("ZoomToSelectionMI");
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 6.4);
    EXPECT_EQ(frame->GetCentre(), GPoint(350, 225));
    // The selection's middle is shown at the middle of the window.
    const GPoint middle = frame->PictureToWindow(GPoint(350, 225));
    EXPECT_NEAR(middle.x, frame->GetSkinClientWidth() / 2, 7);
    EXPECT_NEAR(middle.y, frame->GetSkinClientHeight() / 2, 7);
    EXPECT_EQ(ComboText(), "640.0%");

    // Without an object the current layer is the background: the whole picture is shown.
    frame->SetZoom(1.0, false);
    const double whole =
        std::min(double(frame->GetSkinClientWidth()) / 1000, double(frame->GetSkinClientHeight()) / 800);
    Click("ZoomToObjectMI");
    EXPECT_DOUBLE_EQ(frame->GetZoom(), whole * 0.8);
    EXPECT_EQ(frame->GetCentre(), GPoint(500, 400));

    // A 40 x 20 object at (600, 500): zoomed to it, clamped to 20 at most.
    auto* object = new BV::Object(GPoint(600, 500), GPoint(40, 20), picture);
    ASSERT_TRUE(picture->InsertLayer(object, 1));
    ASSERT_TRUE(picture->SetCurrentLayer(1));
    ASSERT_EQ(picture->GetCurrentLayer(), object);
    frame->SetZoom(1.0, false);
    const double client =
        std::min(double(frame->GetSkinClientWidth()) / 40, double(frame->GetSkinClientHeight()) / 20);
    Click("ZoomToObjectMI");
    EXPECT_DOUBLE_EQ(frame->GetZoom(), std::min(client * 0.8, 20.0));
    EXPECT_EQ(frame->GetCentre(), GPoint(620, 510));

    // An empty rectangle changes nothing.
    const double kept = frame->GetZoom();
    m_form->View().ZoomToRect(frame, GRect(10, 10, 10, 60));
    m_form->View().ZoomToRect(frame, GRect(10, 10, 60, 10));
    m_form->View().ZoomToRect(frame, GRect(60, 60, 10, 10));
    m_form->View().ZoomToRect(nullptr, GRect(0, 0, 10, 10));
    EXPECT_EQ(frame->GetZoom(), kept);
}

TEST_F(MainFormViewTest, TilingArrangesTheWindowsInTheArea)
{
    const struct
    {
        int width;
        int height;
        std::vector<GRect> bounds;
    } cases[] = {
        // Wide: two columns, two rows.
        {1000, 600, {GRect(0, 0, 500, 300), GRect(500, 0, 1000, 300), GRect(0, 300, 500, 600)}},
        // Tall: one column of three.
        {600, 1000, {GRect(0, 0, 600, 333), GRect(0, 333, 600, 666), GRect(0, 666, 600, 999)}},
    };
    for (const auto& c : cases)
    {
        UsePanel(c.width, c.height);
        std::vector<TPicFrame*> frames;
        for (int i = 0; i < 3; ++i)
            frames.push_back(Open(RampPicture(50 + 10 * i, 40)));
        Click("TileFramesMatrixMI");
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i]->GetBoundsRect(), c.bounds[i])
                << c.width << " x " << c.height << ", window " << i;
    }

    UsePanel(900, 600);
    std::vector<TPicFrame*> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(Open(RampPicture(60, 40)));
    Click("TileFramesHorzMI");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i]->GetBoundsRect(), GRect(300 * i, 0, 300 * (i + 1), 600)) << i;
    Click("TileFramesVertMI");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i]->GetBoundsRect(), GRect(0, 200 * i, 900, 200 * (i + 1))) << i;
    Click("CascadeFramesMI");
    // Each window steps by its title bar at least, so that no window hides another's title.
    const int title = frames[0]->GetFrameMargins().top;
    ASSERT_GT(title, 0);
    const int step = std::max(GcPictureFramePanel::kCascadeStep, title);
    for (int i = 1; i < 3; ++i)
        EXPECT_GE(frames[i]->GetTop(), frames[i - 1]->GetTop() + title) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i]->GetBoundsRect(),
                  GRect(step * i, step * i, 900 - 2 * step + step * i, 600 - 2 * step + step * i))
            << i;
}

TEST_F(MainFormViewTest, AutomaticFixesAreOneUndoStepEach)
{
    UsePanel(900, 700);
    // A flat, dim, bluish ramp: both corrections change it.
    BV::Picture* picture = RampPicture(64, 16, 80, 160);
    TPicFrame* frame = Open(picture);
    ASSERT_NE(frame, nullptr);
    const ModalSession* session = picture->GetTopModalSession();
    ASSERT_NE(session, nullptr);
    const auto pixels = [picture]
    {
        const PixMapARGB32* map = picture->GetLayer(0)->GetPixels();
        const auto* bits = reinterpret_cast<const uint32_t*>(map->GetBits());
        return std::vector<uint32_t>(bits, bits + size_t(map->GetSize().x) * map->GetSize().y);
    };
    const std::vector<uint32_t> original = pixels();
    const size_t steps = session->GetUndoList().size();

    Click("AutoContrastMI");
    ASSERT_EQ(session->GetUndoList().size(), steps + 1);
    const std::vector<uint32_t> contrasted = pixels();
    EXPECT_NE(contrasted, original);
    // The ramp now reaches further towards black and white.
    EXPECT_LT(contrasted.front() >> 16 & 0xFF, 80u);
    EXPECT_GT(contrasted[63] >> 16 & 0xFF, 160u);
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(pixels(), original);

    Click("AutoColorMI");
    ASSERT_EQ(session->GetUndoList().size(), steps + 1);
    EXPECT_NE(pixels(), original);
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(pixels(), original);
    EXPECT_EQ(session->GetUndoList().size(), steps);
}

TEST_F(MainFormViewTest, HighQualityRenderingIsToggledByItsHiddenItem)
{
    TMenuItem* item = m_form->FindMenuItem("HQRenderingMI");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->GetVisible());
    EXPECT_FALSE(TPicFrame::IsHighQuality());
    Click("HQRenderingMI");
    EXPECT_TRUE(item->GetChecked());
    EXPECT_TRUE(TPicFrame::IsHighQuality());
    Click("HQRenderingMI");
    EXPECT_FALSE(item->GetChecked());
    EXPECT_FALSE(TPicFrame::IsHighQuality());
}

TEST_F(MainFormViewTest, FullScreenViewAndTheKeysOfTheMainWindow)
{
    const auto fullScreen = [this] { return m_sessions.HasSession(BV::Session::TypeFullScreen); };
    Click("FullScreenItem");
    EXPECT_TRUE(fullScreen());
    // Esc leaves full-screen view only while a picture window is active.
    EXPECT_FALSE(m_form->View().FormShortCut(27));
    EXPECT_TRUE(fullScreen());
    Click("FullScreenItem");
    EXPECT_FALSE(fullScreen());

    UsePanel(900, 700);
    TPicFrame* frame = Open(RampPicture(100, 80));
    ASSERT_NE(frame, nullptr);
    Click("FullScreenItem");
    ASSERT_TRUE(fullScreen());
    EXPECT_TRUE(m_form->View().FormShortCut(27));
    EXPECT_FALSE(fullScreen());
    // Esc outside full-screen view is left to others; F9 leaves it too.
    EXPECT_FALSE(m_form->View().FormShortCut(27));
    Click("FullScreenItem");
    EXPECT_TRUE(m_form->View().FormShortCut(120));
    EXPECT_FALSE(fullScreen());

    // Through the form's own key dispatch: Esc reaches it when no menu item has the key.
    const auto press = [this](WORD key)
    {
        TWMKey message;
        message.Msg = WM_KEYDOWN;
        message.CharCode = key;
        bool handled = false;
        m_form->OnShortCut(message, handled);
        return handled;
    };
    Click("FullScreenItem");
    ASSERT_TRUE(fullScreen());
    EXPECT_TRUE(press(VK_ESCAPE));
    EXPECT_FALSE(fullScreen());
    EXPECT_TRUE(press(VK_ADD));
    EXPECT_EQ(frame->GetZoom(), 2.0);
    EXPECT_TRUE(press(VK_SUBTRACT));
    EXPECT_EQ(frame->GetZoom(), 1.0);

    // The keypad's plus and minus zoom; other keys are not taken.
    EXPECT_TRUE(m_form->View().FormShortCut(107));
    EXPECT_EQ(frame->GetZoom(), 2.0);
    EXPECT_TRUE(m_form->View().FormShortCut(109));
    EXPECT_TRUE(m_form->View().FormShortCut(109));
    EXPECT_EQ(frame->GetZoom(), 0.5);
    EXPECT_FALSE(m_form->View().FormShortCut('A'));
}

TEST_F(MainFormViewTest, TheMainWindowKeepsItsSizeLimits)
{
    GcSizeConstraints limits = m_form->GetMinimumSize();
    EXPECT_EQ(limits.minWidth, 800);
    EXPECT_EQ(limits.minHeight, 600);
    EXPECT_EQ(limits.maxWidth, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(limits.maxHeight, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_GT(limits.maxWidth, 0);

    UsePanel(900, 700);
    Open(RampPicture(40, 30));
    TPicFrame* editing = Open(new TemplateEditorPicture(GPoint(40, 30)));
    ASSERT_NE(editing, nullptr);
    limits = m_form->GetMinimumSize();
    EXPECT_EQ(limits.minWidth, 640);
    EXPECT_EQ(limits.minHeight, 480);
    editing->CloseWindow();
    Pump();
    EXPECT_EQ(m_form->GetMinimumSize().minWidth, 800);
}

TEST_F(MainFormViewTest, TiledWindowsAndTheZoomBarWithTheRealSkins)
{
    ASSERT_TRUE(m_form->SetFormSkin(m_skins->GetMainSkin()));
    ASSERT_TRUE(m_form->RestoreToolBarLayout());
    m_form->SetBounds(0, 0, 900, 640);
    Pump();
    GcPictureFramePanel* panel = m_form->FramePanel;
    ASSERT_FALSE(panel->IsMaximizedMode());
    std::vector<TPicFrame*> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(Open(RampPicture(160 + 40 * i, 120)));
    Click("TileFramesMatrixMI");
    // Each window has its quarter of the area.
    const GPoint area = panel->GetSize();
    const GPoint cell(area.x / 2, area.y / 2);
    for (int i = 0; i < 3; ++i)
    {
        const GPoint at(cell.x * (i % 2), cell.y * (i / 2));
        EXPECT_EQ(frames[i]->GetBoundsRect(), GRect(at.x, at.y, at.x + cell.x, at.y + cell.y)) << i;
    }
    // The last one active: the bar's buttons run the zoom commands, ending one step in.
    ASSERT_EQ(m_form->GetActiveFrame(), frames[2]);
    ASSERT_TRUE(m_form->ToolBars().ZoomToolBar->IsVisible());
    ClickOn(m_form->ToolBars().ZoomOutButton);
    EXPECT_EQ(frames[2]->GetZoom(), 0.5);
    ClickOn(m_form->ToolBars().ZoomFitButton);
    EXPECT_GT(frames[2]->GetZoom(), 1.0);
    ClickOn(m_form->ToolBars().Zoom100Button);
    EXPECT_EQ(frames[2]->GetZoom(), 1.0);
    Click("TileFramesMatrixMI");
    ClickOn(m_form->ToolBars().ZoomInButton);
    EXPECT_EQ(frames[2]->GetZoom(), 2.0);
    EXPECT_EQ(ComboText(), "200%");
    EXPECT_EQ(m_form->ToolBars().ZoomTrackBar->GetPos(), 65);
    Pump();
    const raster::OwnedSurface shot = win32::ReadWindowPixels(m_form->GetHandle());
    Save(shot, "main-window-tiled");

    // The zoomed window grew with its picture from its place, as far as the area allows.
    EXPECT_EQ(frames[2]->GetPosition(), GPoint(0, area.y / 2));
    EXPECT_EQ(frames[2]->GetSize(), GPoint(480 + frames[2]->GetFrameWidth(false), area.y - area.y / 2));
    // The ramp's dark left end and light right end show where each window puts them.
    // The shot holds the whole window; a window's picture points are counted inside its skinned frame.
    const GPoint formAt = m_form->ClientToScreen(GPoint(0, 0));
    for (TPicFrame* frame : frames)
    {
        const GPoint size = frame->GetPicture()->GetSize();
        const GRect margins = frame->GetFrameMargins();
        const GPoint client =
            frame->ClientToScreen(GPoint(0, 0)) - formAt + GPoint(margins.left, margins.top);
        const GPoint dark = client + frame->PictureToWindow(GPoint(1, size.y / 2));
        const GPoint light = client + frame->PictureToWindow(GPoint(size.x - 2, size.y / 2));
        EXPECT_LT(PixelAt(shot, dark.x, dark.y) >> 16 & 0xFF, 40u);
        // The zoomed picture's right end is scrolled out of sight.
        if (frame->GetZoom() == 1.0)
        {
            EXPECT_GT(PixelAt(shot, light.x, light.y) >> 16 & 0xFF, 215u);
        }
    }
}

} // namespace
