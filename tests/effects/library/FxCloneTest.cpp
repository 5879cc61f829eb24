// The clone effect: whole pixels from the source layer at the offset, the picture showing through
// outside it and under a masked-out pixel, no render without a source, and a stroke within one
// layer that never picks up what it has just painted.
#include "FxClone.h"

#include "ColourEffectCheck.h"
#include "Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kW = 20, kH = 10;

// Distinct pixels that name their position, with an alpha per pixel that shows whether alpha came
// along; `tag` tells the maps apart.
uint32_t Pixel(int x, int y, uint32_t tag)
{
    return uint32_t(x) | uint32_t(y) << 8 | tag << 16 | uint32_t(0x40 + x + y) << 24;
}

void Fill(PixMapARGB32& map, uint32_t tag)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            *map.GetPixelPtr(x, y) = Pixel(x, y, tag);
}

TEST(FxClone, WithoutASourceLayerNothingIsRendered)
{
    testenv::UsePixelMemory();
    std::unique_ptr<Effect> effect = colourcheck::Make(kEffectIdClone);
    ASSERT_NE(effect, nullptr);
    PixMapARGB32 source(GPoint(kW, kH)), destination(GPoint(kW, kH));
    Fill(source, 1);
    Fill(destination, 2);
    EXPECT_EQ(effect->Apply(GRect(0, 0, kW, kH), destination, source, nullptr), kEffectFailed);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(*destination.GetPixelPtr(x, y), Pixel(x, y, 2));
}

TEST(FxClone, PixelsComeFromTheSourceLayerAtTheOffsetOrShowThePictureThrough)
{
    testenv::UsePixelMemory();
    // The source layer is smaller than the layer painted on.
    BV::Object layer(GPoint(0, 0), GPoint(12, 7), nullptr);
    Fill(*layer.GetPixels(), 3);
    PixMapARGB32 source(GPoint(kW, kH));
    Fill(source, 1);
    PixChannel mask(GPoint(kW, kH));
    for (int i = 0; i < kW * kH; ++i)
        mask.GetBits()[i] = (i % 7 == 0) ? 0 : (unsigned char)(1 + i % 200);

    const struct
    {
        int dx, dy;
    } offsets[] = {{0, 0}, {3, -2}, {-5, 4}, {11, 6}, {-30, 0}, {2147483000, 1}, {-2147483000, -2147483000}};
    for (const bool withMask : {false, true})
        for (const auto& o : offsets)
        {
            FxClone effect;
            effect.InitParams(false);
            effect.SourceLayer = &layer;
            effect.OffsetX = o.dx;
            effect.OffsetY = o.dy;
            PixMapARGB32 destination(GPoint(kW, kH));
            Fill(destination, 2);
            const GRect rect(2, 1, 17, 9);
            ASSERT_EQ(effect.Apply(rect, destination, source, withMask ? &mask : nullptr), kEffectDone);
            int cloned = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                {
                    uint32_t want = Pixel(x, y, 2);
                    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
                    {
                        const long long fx = (long long)x + o.dx, fy = (long long)y + o.dy;
                        const bool inside = fx >= 0 && fx < 12 && fy >= 0 && fy < 7;
                        const bool open = !withMask || mask.GetBits()[y * kW + x] != 0;
                        want = inside && open ? Pixel(int(fx), int(fy), 3) : Pixel(x, y, 1);
                        cloned += inside && open;
                    }
                    ASSERT_EQ(*destination.GetPixelPtr(x, y), want)
                        << "pixel " << x << "," << y << " offset " << o.dx << "," << o.dy << " mask "
                        << withMask;
                }
            if (o.dx == 3)
            {
                EXPECT_GT(cloned, 20);
            }
        }
}

TEST(FxClone, AStrokeWithinOneLayerReadsThePixelsFromBeforeIt)
{
    testenv::UsePixelMemory();
    BV::Object layer(GPoint(0, 0), GPoint(kW, kH), nullptr);
    Fill(*layer.GetPixels(), 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            *layer.GetPixels()->GetPixelPtr(x, y) |= 0xFF000000u;
    auto* effect = static_cast<FxClone*>(FxClone::Create());
    ASSERT_NE(effect, nullptr);
    effect->SourceLayer = &layer;
    effect->OffsetX = 4;
    ASSERT_TRUE(layer.AttachEffect(effect, 0));
    // The first dab paints columns 4..7 from 8..11; the second paints 0..3 from 4..7, which the
    // first has just changed: it must take them as they were.
    layer.ApplyEffect(GRect(4, 0, 8, kH), nullptr);
    layer.ApplyEffect(GRect(0, 0, 4, kH), nullptr);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(*layer.GetPixels()->GetPixelPtr(x, y), Pixel(x + 4, y, 4) | 0xFF000000u)
                << "pixel " << x << "," << y;
    layer.DetachEffect(true, false, true);
}

} // namespace
