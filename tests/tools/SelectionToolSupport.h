// What the selection tool tests share: a picture with a session stack, a window double that
// records its layer menus, the selection's bytes, and masks that ImageMagick draws.
#pragma once
#include "Core.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PixelMemory.h"
#include "Selection.h"
#include "SessionSrv.h"
#include "TestEnv.h"
#include "ToolModeHost.h"
#include "ToolModeTestView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace seltest
{

// Records the layer menus it is asked for.
class MenuView : public tooltest::TestView
{
  public:
    using TestView::TestView;
    void ShowLayerMenu(const GPoint& point, bool) override { menus.push_back(point); }
    std::vector<GPoint> menus;
};

class SelectionToolFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        Core::SetSessionSrv(&m_service);
        g_toolModeHost.statusText = [this](const GString& text) { status = text.GetData(); };
    }
    void TearDown() override
    {
        m_view.reset();
        m_picture.reset();
        g_toolModeHost = ToolModeHost{};
        Core::SetSessionSrv(nullptr);
    }

    // A new picture (or one of a derived kind) with its default session, shown in the view.
    template <typename PictureType = BV::Picture> PictureType& MakePicture(const GPoint& size)
    {
        auto picture = std::make_unique<PictureType>(size);
        PictureType& made = *picture;
        m_picture = std::move(picture);
        EXPECT_TRUE(m_picture->PushDefaultModalSession());
        m_view = std::make_unique<MenuView>(m_picture.get());
        return made;
    }

    std::vector<unsigned char> SelectionBytes() const
    {
        const Selection& selection = *m_picture->GetSelection();
        const unsigned char* bits = selection.GetBits();
        return std::vector<unsigned char>(bits, bits + static_cast<size_t>(m_picture->GetWidth()) *
                                                           static_cast<size_t>(m_picture->GetHeight()));
    }

    // The selected pixels as a mask of 0 and 1 (any value above 0 counts).
    std::vector<unsigned char> SelectedMask() const
    {
        std::vector<unsigned char> mask = SelectionBytes();
        for (unsigned char& v : mask)
            v = v != 0;
        return mask;
    }

    // ImageMagick's mask (0 or 1 per pixel) of the picture's size from a black canvas and the draw
    // arguments (white fill); empty when the program failed.
    std::vector<unsigned char> MagickMask(const std::string& draw) const
    {
        const int w = m_picture->GetWidth(), h = m_picture->GetHeight();
        const std::string file = testenv::MakeScratchDir("selmask") + "mask.gray";
        const std::string command = "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                                    " xc:black -fill white -stroke none " + draw + " -depth 8 gray:'" + file +
                                    "' 2>&1";
        int status = -1;
        const std::string out = testenv::RunCommand(command, &status);
        EXPECT_EQ(status, 0) << out;
        const std::string bytes = testenv::ReadFile(file);
        if (status != 0 || bytes.size() != static_cast<size_t>(w) * h)
            return {};
        std::vector<unsigned char> mask(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            mask[i] = static_cast<unsigned char>(bytes[i]) >= 128;
        return mask;
    }

    BV::SessionSrv m_service;
    std::unique_ptr<BV::Picture> m_picture;
    std::unique_ptr<MenuView> m_view;
    std::string status;
};

} // namespace seltest
