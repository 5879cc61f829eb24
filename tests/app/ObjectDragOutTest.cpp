// The object tool's drag-out as another picture window receives it: the layer block and the bitmap
// the tool hands to the drag, dropped on the other window, add the object there; the source keeps
// its object as it was.
#include "DropSourceBVLayer1Handler.h"
#include "DropSourceDIBHandler.h"
#include "ObjectDialogsFixture.h"
#include "TPicFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class ObjectDragOutTest : public apptest::ObjectDialogsFixture
{
  protected:
    static std::vector<uint32_t> Pixels(const BV::Layer& layer)
    {
        const PixMapARGB32& map = *layer.GetPixels();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < map.GetHeight(); ++y)
            for (int x = 0; x < map.GetWidth(); ++x)
                pixels.push_back(*map.GetPixelPtr(x, y));
        return pixels;
    }
    // The handler's block dropped at the window's point (100, 80).
    static bool Drop(TPicFrame& frame, GDropSourceTypeHandler& handler)
    {
        HGLOBAL block = handler.GetData();
        void* data = GlobalLock(block);
        const GPoint screen = frame.ClientToScreen(GPoint(100, 80));
        const POINTL point{screen.x, screen.y};
        const bool dropped = frame.DropData(handler.GetFormat(), data, GlobalSize(block), &point);
        GlobalUnlock(block);
        return dropped;
    }
};

TEST_F(ObjectDragOutTest, ADropInAnotherWindowAddsTheObjectThereAndLeavesTheSource)
{
    TPicFrame* target = Open(GPoint(300, 200), 2);
    TPicFrame* source = Open(GPoint(240, 160), 1);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(source, nullptr);
    BV::Picture& from = *source->GetPicture();
    BV::Object* object = AddObject(from, GRect(20, 30, 80, 70), 5);
    const std::vector<uint32_t> before = Pixels(*object);
    const int sourceLayers = from.GetLayerCount();

    bool layerOk = false, dibOk = false;
    DropSourceBVLayer1Handler layer(&from, layerOk);
    DropSourceDIBHandler dib(object, dibOk);
    ASSERT_TRUE(layerOk);
    ASSERT_TRUE(dibOk);
    BV::Picture& to = *target->GetPicture();
    ASSERT_TRUE(Drop(*target, layer));
    ASSERT_EQ(to.GetLayerCount(), 2);
    EXPECT_EQ(to.GetLayer(1)->GetSize(), GPoint(60, 40));
    EXPECT_EQ(Pixels(*to.GetLayer(1)), before);
    // The bitmap alone gives the same pixels.
    ASSERT_TRUE(Drop(*target, dib));
    ASSERT_EQ(to.GetLayerCount(), 3);
    EXPECT_EQ(Pixels(*to.GetLayer(2)), before);
    // The source is as it was.
    EXPECT_EQ(from.GetLayerCount(), sourceLayers);
    EXPECT_EQ(object->GetRect(), GRect(20, 30, 80, 70));
    EXPECT_EQ(Pixels(*object), before);
}

} // namespace
