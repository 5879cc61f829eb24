// A main window with picture windows of painted pictures, for the tests of the free rotation, the
// shadow dialog and the object manager.
#pragma once
#include "FileCommands.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "Object.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "RealSkinColors.h"

#include <cstdint>
#include <memory>

namespace apptest
{

class ObjectDialogsFixture : public MainFormFilesFixture
{
  protected:
    void SetUp() override
    {
        MainFormFilesFixture::SetUp();
        // The dialogs take their colours from the skins, as in the running program.
        m_colors = std::make_unique<RealSkinColors>();
    }
    void TearDown() override
    {
        m_colors.reset();
        // Closing asks about modified pictures; these are throw-away.
        if (m_panel)
            for (SkinForm* form : m_panel->GetFrames())
                if (auto* frame = dynamic_cast<TPicFrame*>(form); frame && frame->GetPicture())
                    frame->GetPicture()->SetModified(false);
        MainFormFilesFixture::TearDown();
    }

    static uint32_t Pattern(int x, int y, uint32_t seed)
    {
        return 0xFF000000u | ((x * 7 + seed * 40) & 0xFF) << 16 | ((y * 5 + seed * 90) & 0xFF) << 8 |
               ((x + y + seed * 13) & 0xFF);
    }
    static void Paint(BV::Layer& layer, uint32_t seed)
    {
        for (int y = 0; y < layer.GetHeight(); ++y)
            for (int x = 0; x < layer.GetWidth(); ++x)
                *layer.GetPixels()->GetPixelPtr(x, y) = Pattern(x, y, seed);
    }
    // A painted picture in a new active window.
    TPicFrame* Open(const GPoint& size, uint32_t seed = 1)
    {
        auto* picture = new BV::Picture(size);
        Paint(*picture->GetLayer(0), seed);
        picture->SetFileName("/pictures/painted.png");
        TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
        Pump();
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    // A painted object at the rectangle, put on top as the current layer.
    static BV::Object* AddObject(BV::Picture& picture, const GRect& rect, uint32_t seed)
    {
        auto* object = new BV::Object(rect.GetTopLeft(), rect.GetSize(), &picture);
        Paint(*object, seed);
        EXPECT_TRUE(picture.InsertLayer(object, -1));
        EXPECT_TRUE(picture.SetCurrentLayer(picture.IndexOfLayer(object)));
        return object;
    }
    // Undoes everything; the number of steps there were.
    static int UndoAll(BV::Picture& picture)
    {
        int steps = 0;
        while (picture.CanUndo() && picture.Undo())
            ++steps;
        return steps;
    }

    std::unique_ptr<RealSkinColors> m_colors;
};

} // namespace apptest
