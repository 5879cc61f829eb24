// Every effect of the library gives the bytes it gave before its render or Apply was made faster:
// each one through Apply on a picture large enough for the cancellable path, with a mask and a
// rectangle, with its first preset, the motion blur over a table of distances and angles, and
// the emboss over a picture large enough for its table of slopes, against the hashes in
// tests/data/effects/identity.txt and its neighbours (see IdentityTable.h).
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FxEmboss.h"
#include "FxMotionBlur.h"
#include "IdentityTable.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// More than the 160000 pixels from which renders report progress and Apply can undo a cancel.
constexpr int kW = 413;
constexpr int kH = 397;

uint32_t Next(uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Smooth ramps with noise over them, a few fully and partly transparent patches, and flat areas:
// threshold, edge and blur effects all find something to do.
void FillSource(PixMapARGB32& map)
{
    uint32_t s = 7;
    const int w = map.GetWidth(), h = map.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t noise = Next(s);
            uint32_t r = uint32_t(x * 255 / w), g = uint32_t(y * 255 / h),
                     b = uint32_t((x + y) * 127 / (w + h));
            if ((x / 50 + y / 40) % 3 == 0)
            {
                r = (r + (noise & 0x3F)) & 0xFF;
                g = (g + (noise >> 6 & 0x3F)) & 0xFF;
                b = (b + (noise >> 12 & 0xFF)) & 0xFF;
            }
            else if ((x / 50 + y / 40) % 3 == 1)
            {
                r = g = b = (x / 25 % 2) ? 230 : 20;
            }
            uint32_t a = 255;
            if (x > w / 2 && x < w / 2 + 40 && y > 30 && y < 90)
                a = 0;
            else if (x < 60 && y > h - 70)
                a = noise >> 16 & 0xFF;
            *map.GetPixelPtr(x, y) = a << 24 | r << 16 | g << 8 | b;
        }
}

void FillOther(PixMapARGB32& map)
{
    uint32_t s = 99;
    const size_t n = size_t(map.GetWidth()) * size_t(map.GetHeight());
    uint32_t* p = reinterpret_cast<uint32_t*>(map.GetBits());
    for (size_t i = 0; i < n; ++i)
        p[i] = Next(s) * 2654435761u;
}

void FillMask(PixChannel& mask)
{
    uint32_t s = 3;
    const int w = mask.GetWidth(), h = mask.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.GetBits()[size_t(y) * size_t(w) + size_t(x)] =
                ((x / 16 + y / 16) % 2) ? 0 : uint8_t(Next(s) | 1);
}

uint64_t HashResult(int result, const PixMapARGB32& map)
{
    const uint64_t h = identity::Fnv1a(&result, sizeof result);
    return identity::Fnv1a(map.GetBits(), size_t(map.GetByteSize()), h);
}

class EffectIdentity : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FillSource(source);
        FillMask(mask);
    }

    // Apply into a copy of the source (as a layer's effect maps start) or into other pixels.
    uint64_t Run(Effect& effect, const GRect& rect, bool fromCopy, const PixChannel* m)
    {
        PixMapARGB32 destination(source.GetSize());
        if (fromCopy)
            std::memcpy(destination.GetBits(), source.GetBits(), size_t(source.GetByteSize()));
        else
            FillOther(destination);
        const int result = effect.Apply(rect, destination, source, m);
        effect.ProgressEnd();
        return HashResult(result, destination);
    }

    bool m_memory = (testenv::UsePixelMemory(), true);
    PixMapARGB32 source{GPoint(kW, kH)};
    PixChannel mask{GPoint(kW, kH)};
};

TEST_F(EffectIdentity, EveryEffectGivesTheBytesItGaveBefore)
{
    identity::Table table("effects/identity.txt");
    EffectSrv effects(GetLibraryEffects());
    const GRect whole(0, 0, kW, kH);
    const GRect part(37, 29, 301, 350);
    for (const EffectRegistration& entry : GetLibraryEffects())
    {
        std::unique_ptr<Effect> effect(effects.CreateEffect(entry.id, true, -1));
        ASSERT_NE(effect, nullptr) << int(entry.id);
        const std::string name = std::to_string(int(entry.id)) + "-" + effect->GetInternalName().GetData();
        SCOPED_TRACE(name);
        table.Check(name + "/copy", Run(*effect, whole, true, nullptr));
        table.Check(name + "/other", Run(*effect, whole, false, nullptr));
        table.Check(name + "/masked", Run(*effect, part, false, &mask));
        effect->SelectPreset(0);
        table.Check(name + "/preset", Run(*effect, whole, true, nullptr));
    }
    table.Finish();
}

TEST_F(EffectIdentity, MotionBlurGivesTheBytesItGaveBeforeAtEveryDistanceAndAngle)
{
    identity::Table table("effects/motion-blur-identity.txt");
    FxMotionBlur effect;
    effect.InitParams(false);
    PixMapARGB32 small(GPoint(97, 61));
    PixChannel smallMask(GPoint(97, 61));
    FillSource(small);
    FillMask(smallMask);
    for (int distance : {1, 2, 3, 4, 5, 8, 9, 16, 27, 40, 63})
        for (int degree : {0, 1, 30, 45, 89, 90, 91, 135, 180, 200, 269, 270, 300, 315, 359})
        {
            effect.Distance = distance;
            effect.Degree = degree;
            const std::string name = std::to_string(distance) + "/" + std::to_string(degree);
            PixMapARGB32 destination(small.GetSize());
            FillOther(destination);
            int result = effect.Apply(GRect(0, 0, 97, 61), destination, small, nullptr);
            table.Check(name + "/whole", HashResult(result, destination));
            FillOther(destination);
            result = effect.Apply(GRect(5, 3, 90, 44), destination, small, &smallMask);
            table.Check(name + "/masked", HashResult(result, destination));
        }
    // A picture narrower and lower than the blur, and a single row and column.
    for (const GPoint size : {GPoint(7, 5), GPoint(1, 40), GPoint(40, 1)})
    {
        PixMapARGB32 tiny(size), destination(size);
        FillSource(tiny);
        FillOther(destination);
        effect.Distance = 27;
        effect.Degree = 30;
        const int result = effect.Apply(GRect(0, 0, size.x, size.y), destination, tiny, nullptr);
        table.Check("tiny/" + std::to_string(size.x) + "x" + std::to_string(size.y),
                    HashResult(result, destination));
    }
    // Large enough for the cancellable path, both row and slanted directions.
    for (int degree : {0, 90, 30})
    {
        effect.Distance = 27;
        effect.Degree = degree;
        table.Check("large/" + std::to_string(degree), Run(effect, GRect(0, 0, kW, kH), false, nullptr));
    }
    table.Finish();
}

TEST_F(EffectIdentity, EmbossGivesTheBytesItGaveBeforeThroughItsTableOfSlopes)
{
    identity::Table table("effects/emboss-identity.txt");
    // More than the 200000 pixels from which the shade of every slope is looked up in a table,
    // with rectangles that touch no edge, the left and the right edge.
    const GPoint size(613, 401);
    PixMapARGB32 large(size);
    PixChannel largeMask(size);
    FillSource(large);
    FillMask(largeMask);
    struct Case
    {
        const char* name;
        int direction, depth, envLight, smooth, glanz, inclination, metal;
        uint32_t color;
    };
    const Case cases[] = {
        {"defaults", 0, 75, 50, 100, 100, 0, 0, 0xFFFFFF},
        {"sharp", 4500, 100, 1, 0, 300, 90, 255, 0x3080C0},
        {"half", 21000, 1, 100, 50, 0, 45, 100, 0xFF0000},
        {"steep", 35999, 140, 70, 13, 170, 10, 3, 0x00FF7F},
    };
    for (const Case& c : cases)
    {
        FxEmboss effect;
        effect.InitParams(false);
        effect.Direction = c.direction;
        effect.Depth = c.depth;
        effect.EnvLight = c.envLight;
        effect.Smooth = c.smooth;
        effect.Glanz = c.glanz;
        effect.Inclination = c.inclination;
        effect.Metal = c.metal;
        effect.Color = c.color;
        const std::string name = c.name;
        for (const auto& [part, rect] :
             {std::pair{"whole", GRect(0, 0, size.x, size.y)}, std::pair{"inner", GRect(41, 17, 600, 390)},
              std::pair{"left", GRect(0, 3, 555, 401)}, std::pair{"right", GRect(9, 0, 613, 380)}})
        {
            PixMapARGB32 destination(size);
            FillOther(destination);
            int result = effect.Apply(rect, destination, large, nullptr);
            table.Check(name + "/" + part, HashResult(result, destination));
            std::memcpy(destination.GetBits(), large.GetBits(), size_t(large.GetByteSize()));
            result = effect.Apply(rect, destination, large, &largeMask);
            table.Check(name + "/" + part + "/masked", HashResult(result, destination));
        }
    }
    table.Finish();
}

} // namespace
