// What every per-pixel colour effect must hold, checked on one mixed picture: every pixel the mask
// lets through becomes the expected colour of its source colour, masked-out pixels keep the
// source, alpha stays the destination's, tiles give the bytes of the whole render, and a copy of
// the effect made through CopyParamsFrom renders the same bytes.
#pragma once
#include "Effect.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "GRect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace colourcheck
{

constexpr int kWidth = 401, kHeight = 400;

// The expected 0x00RRGGBB of a source colour.
using Expected = std::function<uint32_t(uint32_t)>;

inline uint32_t Red(uint32_t c)
{
    return c >> 16 & 0xFF;
}
inline uint32_t Green(uint32_t c)
{
    return c >> 8 & 0xFF;
}
inline uint32_t Blue(uint32_t c)
{
    return c & 0xFF;
}
inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 16 | g << 8 | b;
}

// The effect as the program makes it: through the effect service and the library's table.
inline std::unique_ptr<Effect> Make(EffectId id)
{
    testenv::UsePixelMemory();
    static EffectSrv service(GetLibraryEffects());
    return std::unique_ptr<Effect>(service.CreateEffect(id, true, -1));
}

class Pictures
{
  public:
    Pictures()
    {
        // Colours over the whole range with every alpha value; the first rows are the greys and
        // the pure colours, so that every level of every channel is met.
        uint32_t state = 12345;
        uint32_t* s = Bits(source);
        for (int i = 0; i < kWidth * kHeight; ++i)
        {
            state = state * 1664525u + 1013904223u;
            s[i] = state;
        }
        for (uint32_t level = 0; level < 256; ++level)
        {
            s[level] = 0x7F000000u | level * 0x010101u;
            s[kWidth + level] = 0x80000000u | level << 16;
            s[2 * kWidth + level] = 0x81000000u | level << 8;
            s[3 * kWidth + level] = 0x82000000u | level;
            s[4 * kWidth + level] = 0xFF000000u | level << 16 | (255 - level) << 8 | (level * 7 & 0xFF);
        }
        unsigned char* m = mask.GetBits();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                m[y * kWidth + x] = (x / 13 + y / 17) % 3 == 0 ? 0 : (unsigned char)(1 + (x + y) % 255);
    }

    static uint32_t* Bits(PixMapARGB32& map) { return reinterpret_cast<uint32_t*>(map.GetBits()); }
    static const uint32_t* Bits(const PixMapARGB32& map)
    {
        return reinterpret_cast<const uint32_t*>(map.GetBits());
    }
    // Destination alpha differs from the source's, so that a render writing alpha shows.
    static uint32_t DestinationStart(int i)
    {
        return uint32_t((i * 7 + i / kWidth * 3) & 0xFF) << 24 | 0x123456u;
    }

    // A fresh destination rendered in the given rectangles.
    std::vector<uint32_t> Render(Effect& effect, const std::vector<GRect>& parts, const PixChannel* withMask)
    {
        PixMapARGB32 destination(GPoint(kWidth, kHeight));
        uint32_t* d = Bits(destination);
        for (int i = 0; i < kWidth * kHeight; ++i)
            d[i] = DestinationStart(i);
        for (const GRect& part : parts)
            EXPECT_EQ(effect.Apply(part, destination, source, withMask), kEffectDone);
        return std::vector<uint32_t>(d, d + kWidth * kHeight);
    }

    std::vector<uint32_t> RenderWhole(Effect& effect, const PixChannel* withMask = nullptr)
    {
        return Render(effect, {GRect(0, 0, kWidth, kHeight)}, withMask);
    }

    uint32_t Source(int i) const { return Bits(source)[i]; }

    bool m_memory = (testenv::UsePixelMemory(), true);
    PixMapARGB32 source{GPoint(kWidth, kHeight)};
    PixChannel mask{GPoint(kWidth, kHeight)};
};

// Every check of the header's comment. `tolerance` allows that much difference per channel from
// the expected colour (0: exact).
inline void CheckRender(Effect& effect, const Expected& expected, const std::string& what, int tolerance = 0)
{
    SCOPED_TRACE(what);
    Pictures p;
    const std::vector<uint32_t> withMask = p.RenderWhole(effect, &p.mask);
    const std::vector<uint32_t> whole = p.RenderWhole(effect);
    int masked = 0, changed = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        const uint32_t s = p.Source(i);
        ASSERT_EQ(withMask[i] >> 24, Pictures::DestinationStart(i) >> 24) << "alpha of pixel " << i;
        ASSERT_EQ(whole[i] >> 24, Pictures::DestinationStart(i) >> 24) << "alpha of pixel " << i;
        const uint32_t want = expected(s & 0xFFFFFF);
        for (int shift = 0; shift < 24; shift += 8)
            ASSERT_LE(std::abs(int(whole[i] >> shift & 0xFF) - int(want >> shift & 0xFF)), tolerance)
                << "pixel " << i << " source " << std::hex << (s & 0xFFFFFF) << " gives "
                << (whole[i] & 0xFFFFFF) << ", expected " << want;
        changed += (whole[i] & 0xFFFFFF) != (s & 0xFFFFFF);
        if (p.mask.GetBits()[i] == 0)
        {
            ++masked;
            ASSERT_EQ(withMask[i] & 0xFFFFFF, s & 0xFFFFFF) << "masked-out pixel " << i;
        }
        else
            ASSERT_EQ(withMask[i] & 0xFFFFFF, whole[i] & 0xFFFFFF) << "pixel " << i << " under the mask";
    }
    ASSERT_GT(masked, 0);
    // A check on an effect that changes nothing would prove nothing about the mask.
    EXPECT_GT(changed, kWidth * kHeight / 4);

    const std::vector<std::vector<GRect>> splits = {
        {GRect(0, 0, kWidth, 200), GRect(0, 200, kWidth, kHeight)},
        {GRect(0, 0, 201, kHeight), GRect(201, 0, kWidth, kHeight)},
        {GRect(0, 0, 64, 64), GRect(64, 0, kWidth, 64), GRect(0, 64, 333, kHeight),
         GRect(333, 64, kWidth, kHeight)},
    };
    for (size_t s = 0; s < splits.size(); ++s)
    {
        EXPECT_EQ(p.Render(effect, splits[s], nullptr), whole) << "split " << s;
        EXPECT_EQ(p.Render(effect, splits[s], &p.mask), withMask) << "split " << s << " with mask";
    }

    // The preview renders a private copy of the effect.
    std::unique_ptr<Effect> copy = Make(effect.GetId());
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->CopyParamsFrom(&effect));
    EXPECT_EQ(p.RenderWhole(*copy, &p.mask), withMask) << "the copy";
}

// The effect's descriptor table in its stored byte form as an independent reader prints it.
inline std::string TableAsReadByScript(Effect& effect)
{
    const std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    if (!table)
        return "no table";
    const std::vector<unsigned char> bytes = table->ToBytes();
    const std::string path =
        testenv::MakeScratchDir("colour-table") + std::string(effect.GetInternalName().GetData()) + ".bin";
    if (!testenv::WriteFile(path, std::string(bytes.begin(), bytes.end())))
        return "not written";
    int status = -1;
    const std::string out = testenv::RunCommand("python3 " PARAM_TABLE_SCRIPT " " + path, &status);
    return status == 0 ? out : "reader failed: " + out;
}

// Counts the progress calls of a render and cancels at a chosen row.
template <class Fx> class CountingProgress : public Fx
{
  public:
    void ProgressBegin(unsigned total) override
    {
        ++begins;
        lastTotal = total;
    }
    bool ProgressStep(unsigned step) override
    {
        ++steps;
        return int(step) != cancelAt;
    }
    int begins = 0, steps = 0, cancelAt = -1;
    unsigned lastTotal = 0;
};

// Only rectangles of more than 160000 pixels report progress, once per row; a cancelled render
// says so and leaves the destination as it was. `configure` sets parameters that change pixels.
template <class Fx> void CheckRowProgress(const std::function<void(Fx&)>& configure)
{
    Pictures p;
    CountingProgress<Fx> effect;
    effect.InitParams(false);
    configure(effect);
    ASSERT_FALSE(effect.IsNeutral());
    PixMapARGB32 destination(GPoint(kWidth, kHeight));
    EXPECT_EQ(effect.Apply(GRect(0, 0, 400, 400), destination, p.source, nullptr), kEffectDone);
    EXPECT_EQ(effect.begins, 0);
    effect.steps = 0;
    EXPECT_EQ(effect.Apply(GRect(0, 0, 401, 400), destination, p.source, nullptr), kEffectDone);
    EXPECT_EQ(effect.begins, 1);
    EXPECT_EQ(effect.lastTotal, 399u);
    EXPECT_EQ(effect.steps, 400);

    uint32_t* d = Pictures::Bits(destination);
    for (int i = 0; i < kWidth * kHeight; ++i)
        d[i] = Pictures::DestinationStart(i);
    effect.cancelAt = 10;
    EXPECT_EQ(effect.Apply(GRect(0, 0, 401, 400), destination, p.source, nullptr), kEffectCancelled);
    for (int i = 0; i < kWidth * kHeight; ++i)
        ASSERT_EQ(d[i], Pictures::DestinationStart(i)) << "pixel " << i << " after the cancel";
}

} // namespace colourcheck
