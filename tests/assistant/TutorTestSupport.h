// Shared by the task assistant's tests: the headless display with a host window tall enough for the
// panel, the program's skins, the build's program folder (for the pages' pictures), the diagnostic
// trace collected, and a main window that records the task commands it is sent.
#pragma once
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "ScopedEnv.h"
#include "ScopedGuiHost.h"
#include "SkinsFolder.h"

#include "GBitmap.h"
#include "GcButton.h"
#include "GcComponent.h"
#include "Png.h"
#include "RStr.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "TutorMainWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tutortest
{

// The skins' JPEG sheets with libjpeg, the templates' PNG pictures with the display's reader.
class PictureSource : public JpegSkinLoader
{
  public:
    std::unique_ptr<GBitmap> LoadFile(const GFileName& fileName) override
    {
        raster::OwnedSurface surface;
        if (!display::LoadPng(fileName.GetData(), surface))
            return nullptr;
        auto bitmap = std::make_unique<GBitmap>(surface.width, surface.height);
        unsigned char* out = bitmap->GetPixels();
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x, out += 4)
            {
                const uint32_t p = surface.Row(y)[x];
                out[0] = p & 0xFF;
                out[1] = (p >> 8) & 0xFF;
                out[2] = (p >> 16) & 0xFF;
                out[3] = (p >> 24) & 0xFF;
            }
        ++loaded;
        return bitmap;
    }

    int loaded = 0;
};

// What the panel and its pages sent, in order.
struct Command
{
    enum Kind
    {
        StartPage,
        PopPages,
        EndMenu,
        Control,
        Param
    } kind;
    int number;
    int value;
    bool operator==(const Command& other) const
    {
        return kind == other.kind && number == other.number && value == other.value;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Command& c)
{
    static const char* const names[] = {"StartPage", "PopPages", "EndMenu", "Control", "Param"};
    return out << names[c.kind] << "(" << c.number << ", " << c.value << ")";
}

class RecordingMainWindow : public TutorMainWindow
{
  public:
    bool StartTutorPage(unsigned char page) override
    {
        commands.push_back({Command::StartPage, page, 0});
        return true;
    }
    void PopTutorPages(bool commit) override { commands.push_back({Command::PopPages, commit ? 1 : 0, 0}); }
    void EndTutorMenuSession() override { commands.push_back({Command::EndMenu, 0, 0}); }
    void TutorControlCommand(int command) override { commands.push_back({Command::Control, command, 0}); }
    void TutorSetEffectParam(int command, int value) override
    {
        commands.push_back({Command::Param, command, value});
    }

    std::vector<Command> commands;
};

class TutorFixture : public guitest::GuiFixture
{
  protected:
    static constexpr int kHostWidth = 300;
    static constexpr int kHostHeight = 720;

    void SetUp() override
    {
        guitest::GuiFixture::SetUp();
        const std::string folder = testenv::SkinsFolder();
        if (folder.empty() || !std::filesystem::exists(folder + "Tutor.skin"))
            GTEST_SKIP() << "the generated skin set is not built";
        m_host->SetBounds(kHostX, kHostY, kHostWidth, kHostHeight);
        m_guiHost.SkinsFolder(folder);
        // The panel's colours as the program reads them at start.
        g_skinColors.Read(GFileName(folder.c_str()));
        m_skins = std::make_unique<SkinSrv>(GFileName(folder.c_str()));
        SkinSrv::SetInstance(m_skins.get());
        GcButton::SetSkinService(m_skins.get());
        SetDebugTraceListener([this](const GString& message) { traces.push_back(message.GetData()); });
        Pump();
    }
    void TearDown() override
    {
        SetDebugTraceListener(nullptr);
        GcButton::SetSkinService(nullptr);
        if (m_skins)
            SkinSrv::SetInstance(nullptr);
        m_skins.reset();
        guitest::GuiFixture::TearDown();
    }

    // Docks the component at the host's top left in its preferred size (the panel's height: the
    // host's) and lays it out.
    void Dock(GcComponent& component, int height = kHostHeight)
    {
        component.SetParentWindow(m_host.get());
        component.SetBounds(0, 0, component.GetPreferredSize().x, height);
        component.Show();
        Pump();
    }
    // A click at the centre of the component, as the user makes it.
    void ClickOn(GcComponent& component)
    {
        const GPoint at =
            component.ClientToScreen(GPoint(component.GetWidth() / 2, component.GetHeight() / 2));
        const int x = at.x - kHostX, y = at.y - kHostY;
        Move(x, y);
        Pump();
        Press(x, y);
        Pump();
        Release(x, y);
        Pump();
    }
    bool Traced(const std::string& text) const
    {
        for (const std::string& line : traces)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    PictureSource m_pictures;
    guitest::ScopedGuiHost m_guiHost;
    testenv::ScopedEnv m_programFolder{"BROVISTA_PROGRAM_DIR", BROVISTA_PROGRAM_FOLDER};
    std::unique_ptr<SkinSrv> m_skins;
    RecordingMainWindow m_mainWindow;
    std::vector<std::string> traces;
};

} // namespace tutortest
