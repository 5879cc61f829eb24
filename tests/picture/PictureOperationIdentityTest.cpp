// The whole-picture operations give the pictures they gave before their memory use was cut: the
// background, every object (place, deformation, pixels, undeformed pixels) and the selection after
// each operation, hashed against tests/data/picture/identity.txt (see IdentityTable.h).
#include "IdentityTable.h"
#include "LayerDeformation.h"
#include "PictureTestSupport.h"
#include "PixelMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace
{

// The pixel depends on nothing but seed and position, so each run hashes the same picture;
// changing a constant here changes the hashes that are checked. At the sizes used here the sum
// stays far below the int limit (about 225 million at seed 3, x 210, y 156), and the mixing after
// it wraps as unsigned.
uint32_t Pattern(int seed, int x, int y)
{
    uint32_t s = uint32_t(seed * 7919 + x * 104729 + y * 1299709);
    s ^= s >> 13;
    s *= 0x5bd1e995u;
    s ^= s >> 15;
    // One diagonal in five gets a mixed alpha, the rest is opaque: (2, 3) sums to 5 and takes the
    // top byte of s, (2, 4) gets 255.
    const uint32_t a = (x + y) % 5 == 0 ? (s >> 24) : 255;
    // Red is a ramp that ends at 253 for x = 210, so it stays out of the alpha byte; blue wraps,
    // so y = 86 gives 258 and keeps 2.
    return a << 24 | uint32_t(x * 255 / 211) << 16 | (s & 0xFF00) | uint32_t((y * 3) & 0xFF);
}

// A background, a feathered elliptic selection and two objects, one half transparent and
// partly outside the picture.
std::unique_ptr<BV::Picture> MakePicture(bool withSelection = true)
{
    // Both sides are odd, so the halving to 105 x 78 is not an exact one.
    auto picture = std::make_unique<BV::Picture>(GPoint(211, 157));
    pictest::Paint(*picture->GetLayer(0), 1, Pattern);
    pictest::AddObject(*picture, GPoint(30, 20), GPoint(80, 60), 2, Pattern);
    // It covers x 150 to 240 and y -10 to 40, past the right edge at 211 and above the top.
    BV::Object* second = pictest::AddObject(*picture, GPoint(150, -10), GPoint(90, 50), 3, Pattern);
    second->SetTransparency(50);
    if (withSelection)
        picture->GetSelection()->SelectEllipse(0, GRect(20, 15, 180, 140), 6);
    return picture;
}

// Each step starts from the hash of the step before, so the order of the fields is part of the
// result. Sizes go in ahead of the bytes, which tells apart equal bytes in maps of another shape.
uint64_t HashPicture(bool result, const BV::Picture& picture)
{
    uint64_t h = identity::Fnv1a(&result, sizeof result);
    const GPoint size = picture.GetSize();
    h = identity::Fnv1a(&size, sizeof size, h);
    const int count = picture.GetLayerCount();
    h = identity::Fnv1a(&count, sizeof count, h);
    for (int i = 0; i < count; ++i)
    {
        const BV::Layer* layer = picture.GetLayer(i);
        const GPoint position = layer->GetPosition();
        h = identity::Fnv1a(&position, sizeof position, h);
        const PixMapARGB32* pixels = layer->GetPixels();
        const GPoint pixelSize = pixels->GetSize();
        h = identity::Fnv1a(&pixelSize, sizeof pixelSize, h);
        h = identity::Fnv1a(pixels->GetBits(), size_t(pixels->GetByteSize()), h);
        // The raw bytes of each coordinate are hashed, so there is no tolerance: a difference in
        // the last bit counts.
        for (const P2D& corner : layer->GetDeformation().corners)
        {
            h = identity::Fnv1a(&corner.x, sizeof corner.x, h);
            h = identity::Fnv1a(&corner.y, sizeof corner.y, h);
        }
        // A layer without an undeformed copy adds nothing here.
        if (const PixMapARGB32* base = layer->GetUndeformedPixels())
            h = identity::Fnv1a(base->GetBits(), size_t(base->GetByteSize()), h);
    }
    const Selection* selection = picture.GetSelection();
    const GPoint selectionSize = selection->GetSize();
    h = identity::Fnv1a(&selectionSize, sizeof selectionSize, h);
    // The mask is hashed as one run of width times height bytes, one byte a pixel without row
    // padding.
    h = identity::Fnv1a(selection->GetBits(), size_t(selectionSize.x) * size_t(selectionSize.y), h);
    const GRect bounds = selection->GetBoundingRect();
    return identity::Fnv1a(&bounds, sizeof bounds, h);
}

TEST(PictureOperationIdentity, EveryOperationGivesThePictureItGaveBefore)
{
    testenv::UsePixelMemory();
    identity::Table table("picture/identity.txt");
    using Op = std::function<bool(BV::Picture&)>;
    const double pi = std::numbers::pi;
    // The name is what a hash is checked under, so it must stay unique and unchanged as long as
    // the table holds it.
    const std::pair<const char*, Op> operations[] = {
        {"scale/smaller/0", [](BV::Picture& p) { return p.Scale(GPoint(190, 141), 0); }},
        {"scale/smaller/1", [](BV::Picture& p) { return p.Scale(GPoint(190, 141), 1); }},
        {"scale/half/1", [](BV::Picture& p) { return p.Scale(GPoint(105, 78), 1); }},
        {"scale/larger/1", [](BV::Picture& p) { return p.Scale(GPoint(300, 200), 1); }},
        {"scale/larger/0", [](BV::Picture& p) { return p.Scale(GPoint(250, 160), 0); }},
        {"rotate/0.3", [](BV::Picture& p) { return p.ApplyRotation(false, 0.3); }},
        {"rotate/crop/-1.1", [](BV::Picture& p) { return p.ApplyRotation(true, -1.1); }},
        {"rotate/nearly-quarter", [=](BV::Picture& p) { return p.ApplyRotation(false, pi / 2 + 0.01); }},
        {"rotate/5deg", [=](BV::Picture& p) { return p.ApplyRotation(false, 5 * pi / 180); }},
        {"crop/inside", [](BV::Picture& p) { return p.Crop(GRect(10, 20, 150, 130)); }},
        {"crop/overlapping", [](BV::Picture& p) { return p.Crop(GRect(-30, 100, 100, 400)); }},
        {"turn/left", [](BV::Picture& p) { return p.ApplyRotate90Left(); }},
        {"turn/right", [](BV::Picture& p) { return p.ApplyRotate90Right(); }},
        {"turn/half", [](BV::Picture& p) { return p.ApplyRotate180(); }},
        {"flip/horizontal", [](BV::Picture& p) { return p.ApplyFlipHorizontal(); }},
        {"flip/vertical", [](BV::Picture& p) { return p.ApplyFlipVertical(); }},
        {"canvas/larger",
         [](BV::Picture& p) { return p.ResizeCanvas(GPoint(260, 170), 4, GColor(10, 20, 30, 255)); }},
        {"canvas/smaller",
         [](BV::Picture& p) { return p.ResizeCanvas(GPoint(150, 100), 8, GColor(0, 0, 0, 0)); }},
        {"flatten", [](BV::Picture& p) { return p.FlattenLayers(); }},
        {"crop-then-scale",
         [](BV::Picture& p) { return p.Crop(GRect(21, 15, 190, 142)) && p.Scale(GPoint(152, 114), 1); }},
    };
    for (const auto& [name, op] : operations)
    {
        SCOPED_TRACE(name);
        // Operations change the picture in place, so each gets a new one and no result depends on
        // the order of the list.
        std::unique_ptr<BV::Picture> picture = MakePicture();
        const bool result = op(*picture);
        table.Check(name, HashPicture(result, *picture));
        // Without a selection, as a photo is scaled, turned and cut most of the time.
        std::unique_ptr<BV::Picture> plain = MakePicture(false);
        const bool plainResult = op(*plain);
        table.Check(std::string(name) + "/no-selection", HashPicture(plainResult, *plain));
    }
    // Called once, after both variants of the last operation have been checked.
    table.Finish();
}

} // namespace
