// What the tests of the tone effects share: reproducible pictures and masks, renders of a
// picture whole or in parts, the checks every such effect must pass (the same bytes in tiles, the
// mask as a switch, alpha kept, a copy rendering alike) and the ImageMagick side of comparisons.
#pragma once
#include "Effect.h"
#include "GRect.h"
#include "OracleTools.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tonetest
{

// Large enough to report progress (more than 400 × 400 pixels).
constexpr int kWidth = 401, kHeight = 400;

// Colours over the whole range and every alpha value.
inline void FillSource(PixMapARGB32& map)
{
    uint32_t state = 12345;
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            state = state * 1664525u + 1013904223u;
            *map.GetPixelPtr(x, y) = state;
        }
}

// Every level 0..255 in every channel, each channel on its own ramp, so that a table applied to the
// wrong channel shows.
inline void FillRamps(PixMapARGB32& map)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            const uint32_t i = uint32_t(x + y * map.GetWidth());
            *map.GetPixelPtr(x, y) = (i * 7 & 0xFF) << 24 | (i & 0xFF) << 16 | ((i * 3 + 11) & 0xFF) << 8 |
                                     ((i / 256 + i * 5) & 0xFF);
        }
}

// Destination alpha differs from the source's, so that a render writing alpha shows.
inline void FillDestination(PixMapARGB32& map)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            *map.GetPixelPtr(x, y) = uint32_t((x * 7 + y * 3) & 0xFF) << 24 | 0x00123456u;
}

// Stripes and blocks of zero among non-zero bytes of several values.
inline void FillMask(PixChannel& mask)
{
    unsigned char* m = mask.GetBits();
    const int w = mask.GetWidth();
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < w; ++x)
            m[y * w + x] = (x / 13 + y / 17) % 3 == 0 ? 0 : (unsigned char)(1 + (x + y) % 255);
}

inline std::vector<uint32_t> Pixels(const PixMapARGB32& map)
{
    const uint32_t* bits = reinterpret_cast<const uint32_t*>(map.GetBits());
    return std::vector<uint32_t>(bits, bits + size_t(map.GetWidth()) * size_t(map.GetHeight()));
}

// A fresh destination (FillDestination) rendered in the given rectangles.
inline std::vector<uint32_t> Render(Effect& effect, const PixMapARGB32& source,
                                    const std::vector<GRect>& parts, const PixChannel* mask)
{
    PixMapARGB32 destination(source.GetSize());
    FillDestination(destination);
    for (const GRect& part : parts)
        EXPECT_EQ(effect.Apply(part, destination, source, mask), kEffectDone);
    return Pixels(destination);
}

inline std::vector<uint32_t> RenderWhole(Effect& effect, const PixMapARGB32& source, const PixChannel* mask)
{
    return Render(effect, source, {GRect(0, 0, source.GetWidth(), source.GetHeight())}, mask);
}

// Blue, green and red of a source colour as the effect should make them.
using ColourMap = std::function<uint32_t(uint32_t colour)>;

// The checks every tone effect passes with its current parameters, against what it should make of
// each colour: every pixel the mask lets through as expected, every other with the source's colour,
// every alpha the destination's; the same bytes whole and in tiles, with and without the mask.
inline void CheckRender(Effect& effect, const PixMapARGB32& source, const PixChannel& mask,
                        const ColourMap& expected)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    const std::vector<uint32_t> in = Pixels(source);
    PixMapARGB32 before(source.GetSize());
    FillDestination(before);
    const std::vector<uint32_t> alpha = Pixels(before);
    for (const PixChannel* withMask : {(const PixChannel*)nullptr, &mask})
    {
        SCOPED_TRACE(withMask ? "with mask" : "without mask");
        const std::vector<uint32_t> whole = RenderWhole(effect, source, withMask);
        int masked = 0;
        for (size_t i = 0; i < whole.size(); ++i)
        {
            ASSERT_EQ(whole[i] >> 24, alpha[i] >> 24) << "alpha of pixel " << i;
            const bool open = !withMask || withMask->GetBits()[i] != 0;
            masked += !open;
            const uint32_t want = open ? expected(in[i]) & 0xFFFFFF : in[i] & 0xFFFFFF;
            ASSERT_EQ(whole[i] & 0xFFFFFF, want) << "pixel " << i << " from " << std::hex << in[i];
        }
        if (withMask)
        {
            EXPECT_GT(masked, 0);
        }
        const std::vector<std::vector<GRect>> splits = {
            {GRect(0, 0, w, h / 2), GRect(0, h / 2, w, h)},
            {GRect(0, 0, 201, h), GRect(201, 0, w, h)},
            {GRect(0, 0, 64, 64), GRect(64, 0, w, 64), GRect(0, 64, 37, h), GRect(37, 64, w, h)},
        };
        for (size_t s = 0; s < splits.size(); ++s)
            EXPECT_EQ(Render(effect, source, splits[s], withMask), whole) << "split " << s;
    }
}

// A second effect of the kind given the first one's parameters renders the same bytes.
inline void CheckCopyRendersAlike(Effect& effect, Effect& copy, const PixMapARGB32& source)
{
    ASSERT_TRUE(copy.CopyParamsFrom(&effect));
    EXPECT_EQ(RenderWhole(copy, source, nullptr), RenderWhole(effect, source, nullptr));
}

inline std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

inline const char* Convert()
{
    return "convert-im6.q16";
}

// The RGB bytes of what ImageMagick makes of the input (a file or a built-in picture) with the
// operations; empty when it fails.
inline std::string ImageMagickRgb(const std::string& input, const std::string& operations = std::string())
{
    int status = 0;
    const std::string bytes = testenv::RunCommand(std::string(Convert()) + " " + input + " " + operations +
                                                      " -alpha off -depth 8 rgb:- 2>/dev/null",
                                                  &status);
    return status == 0 ? bytes : std::string();
}

inline std::string ImageMagickAlpha(const std::string& path)
{
    int status = 0;
    const std::string bytes = testenv::RunCommand(
        std::string(Convert()) + " " + Quote(path) + " -alpha extract -depth 8 gray:- 2>/dev/null", &status);
    return status == 0 ? bytes : std::string();
}

// The size ImageMagick reads of a picture, "WxH".
inline std::string ImageMagickSize(const std::string& input)
{
    int status = 0;
    std::string size =
        testenv::RunCommand(std::string(Convert()) + " " + input + " -format %wx%h info:", &status);
    return status == 0 ? size : std::string();
}

// A picture made of RGB bytes, opaque.
inline void FromRgb(PixMapARGB32& map, const std::string& rgb)
{
    const size_t n = size_t(map.GetWidth()) * size_t(map.GetHeight());
    uint32_t* p = reinterpret_cast<uint32_t*>(map.GetBits());
    for (size_t i = 0; i < n && i * 3 + 2 < rgb.size(); ++i)
        p[i] = 0xFF000000u | uint32_t((unsigned char)rgb[i * 3]) << 16 |
               uint32_t((unsigned char)rgb[i * 3 + 1]) << 8 | uint32_t((unsigned char)rgb[i * 3 + 2]);
}

// Runs the effect driver on a picture file; its messages on failure.
inline bool RunDriver(int effectId, const std::string& input, const std::string& output, std::string& log,
                      const std::string& params = std::string())
{
    int status = 0;
    log = testenv::RunCommand(std::string(FXDRIVER_PATH) + " --effect " + std::to_string(effectId) +
                                  (params.empty() ? std::string() : " --params " + Quote(params)) + " " +
                                  Quote(input) + " " + Quote(output) + " 2>&1",
                              &status);
    return status == 0;
}

} // namespace tonetest

namespace tonetest
{

// The effect's descriptor table as the independent reader prints it.
inline std::string ReadDescriptors(Effect& effect, const std::string& hint)
{
    const std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    if (!table)
        return "none";
    const std::vector<unsigned char> bytes = table->ToBytes();
    const std::string path = testenv::MakeScratchDir(hint) + "table.bin";
    if (!testenv::WriteFile(path, std::string(bytes.begin(), bytes.end())))
        return "unwritable";
    int status = -1;
    const std::string out = testenv::RunCommand("python3 " PARAM_TABLE_SCRIPT " " + path, &status);
    return status == 0 ? out : "reader failed: " + out;
}

} // namespace tonetest
