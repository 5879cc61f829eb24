// Red-eye removal: worked colours from the rule, every pixel of a mixed picture against an
// independent script in the standard HSV model, the mask, alpha and tiles, and the effect's
// identity as a tool-only effect.
#include "FxRedEyesRemoval.h"

#include "ColourEffectCheck.h"
#include "EffectsMenuModel.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace colourcheck;

std::string Script()
{
    const std::string known = FILTER_RECORDS_SCRIPT;
    return known.substr(0, known.rfind('/') + 1) + "red_eye_reference.py";
}

// The script's answer for each colour (0x00RRGGBB); empty when it could not run.
std::map<uint32_t, uint32_t> ScriptResults(const std::set<uint32_t>& colours)
{
    std::string bytes;
    for (uint32_t c : colours)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(char(c >> shift & 0xFF));
    const std::string dir = testenv::MakeScratchDir("red-eye");
    if (!testenv::WriteFile(dir + "in.bin", bytes))
        return {};
    int status = -1;
    const std::string log =
        testenv::RunCommand("python3 " + Script() + " " + dir + "in.bin " + dir + "out.bin 2>&1", &status);
    EXPECT_EQ(status, 0) << log;
    const std::string out = testenv::ReadFile(dir + "out.bin");
    if (status != 0 || out.size() != bytes.size())
        return {};
    std::map<uint32_t, uint32_t> results;
    size_t i = 0;
    for (uint32_t c : colours)
    {
        uint32_t r = 0;
        for (int k = 0; k < 4; ++k)
            r |= uint32_t(static_cast<unsigned char>(out[i + k])) << (8 * k);
        results[c] = r;
        i += 4;
    }
    return results;
}

int Distance(uint32_t a, uint32_t b)
{
    return std::max({std::abs(int(Red(a)) - int(Red(b))), std::abs(int(Green(a)) - int(Green(b))),
                     std::abs(int(Blue(a)) - int(Blue(b)))});
}

struct Worked
{
    const char* what;
    uint32_t colour;
    // Worked out by hand from the rule.
    uint32_t expected;
};

const Worked kWorked[] = {
    // Hue 0, saturation 1: t = 0, nothing of it stays.
    {"pure red", 0xFF0000, 0x000000},
    // Hue 0, saturation 0.5: t = 0.5, saturation x 0.3 and brightness x 0.6 (200 -> 120), so the
    // other two channels are 120 x (1 - 0.15) = 102.
    {"half-saturated red", 0xC86464, 0x786666},
    {"dark half-saturated red", 0x804040, 0x4D4141},
    // Yellow: t = 1, saturation x 0.6 keeps 255 x 0.4 = 102 in blue, the brightness stays.
    {"pure yellow", 0xFFFF00, 0xFFFF66},
    // Hues 100 degrees or more from red keep everything.
    {"pure green", 0x00FF00, 0x00FF00},
    {"pure blue", 0x0000FF, 0x0000FF},
    {"cyan", 0x00FFFF, 0x00FFFF},
    {"dull teal", 0x3C8C82, 0x3C8C82},
    // Greys: saturation 0, t = 1, brightness and saturation stay.
    {"black", 0x000000, 0x000000},
    {"white", 0xFFFFFF, 0xFFFFFF},
    {"mid grey", 0x808080, 0x808080},
    {"dark grey", 0x0A0A0A, 0x0A0A0A},
};

TEST(FxRedEyesRemoval, WorkedColoursAgreeWithTheRuleAndTheScript)
{
    std::set<uint32_t> colours;
    for (const Worked& w : kWorked)
        colours.insert(w.colour);
    const std::map<uint32_t, uint32_t> script = ScriptResults(colours);
    ASSERT_EQ(script.size(), colours.size());
    for (const Worked& w : kWorked)
    {
        SCOPED_TRACE(w.what);
        const uint32_t got = FxRedEyesRemoval::Remove(w.colour);
        EXPECT_LE(Distance(got, w.expected), 1) << std::hex << got << " expected " << w.expected;
        EXPECT_LE(Distance(got, script.at(w.colour)), 1)
            << std::hex << got << " script " << script.at(w.colour);
    }
    // Pure red becomes exactly black, not nearly.
    EXPECT_EQ(FxRedEyesRemoval::Remove(0xFF0000), 0u);
    // The top byte of the colour plays no part.
    EXPECT_EQ(FxRedEyesRemoval::Remove(0x7FC86464), FxRedEyesRemoval::Remove(0xC86464));
}

TEST(FxRedEyesRemoval, EveryPixelAgreesWithTheScriptUnderTheMaskAndKeepsAlpha)
{
    // Every colour of the check's picture, sent to the script once.
    std::set<uint32_t> colours;
    {
        Pictures p;
        for (int i = 0; i < kWidth * kHeight; ++i)
            colours.insert(p.Source(i) & 0xFFFFFF);
    }
    const std::map<uint32_t, uint32_t> script = ScriptResults(colours);
    ASSERT_EQ(script.size(), colours.size());
    std::unique_ptr<Effect> effect = Make(kEffectIdRedEyesRemoval);
    ASSERT_NE(effect, nullptr);
    // The shared colour check would also copy parameters, which an effect without any refuses;
    // the rest of it, here.
    Pictures p;
    const std::vector<uint32_t> whole = p.RenderWhole(*effect);
    const std::vector<uint32_t> withMask = p.RenderWhole(*effect, &p.mask);
    int masked = 0, changed = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        const uint32_t s = p.Source(i) & 0xFFFFFF;
        ASSERT_EQ(whole[i] >> 24, Pictures::DestinationStart(i) >> 24) << "alpha of pixel " << i;
        ASSERT_EQ(withMask[i] >> 24, Pictures::DestinationStart(i) >> 24) << "alpha of pixel " << i;
        ASSERT_LE(Distance(whole[i], script.at(s)), 1)
            << "pixel " << i << std::hex << " source " << s << " gives " << (whole[i] & 0xFFFFFF)
            << ", script " << script.at(s);
        changed += Distance(whole[i], s) > 1;
        if (p.mask.GetBits()[i] == 0)
        {
            ++masked;
            ASSERT_EQ(withMask[i] & 0xFFFFFF, s) << "masked-out pixel " << i;
        }
        else
            ASSERT_EQ(withMask[i] & 0xFFFFFF, whole[i] & 0xFFFFFF) << "pixel " << i << " under the mask";
    }
    EXPECT_GT(masked, 0);
    // Random colours are often reddish: a render that changed nothing would prove nothing.
    EXPECT_GT(changed, kWidth * kHeight / 10);
}

TEST(FxRedEyesRemoval, SixtyFourPixelTilesGiveTheWholeRender)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdRedEyesRemoval);
    ASSERT_NE(effect, nullptr);
    Pictures p;
    std::vector<GRect> tiles;
    for (int y = 0; y < kHeight; y += 64)
        for (int x = 0; x < kWidth; x += 64)
            tiles.emplace_back(x, y, std::min(x + 64, kWidth), std::min(y + 64, kHeight));
    ASSERT_GT(tiles.size(), 40u);
    EXPECT_EQ(p.Render(*effect, tiles, &p.mask), p.RenderWhole(*effect, &p.mask));
    EXPECT_EQ(p.Render(*effect, tiles, nullptr), p.RenderWhole(*effect));
}

TEST(FxRedEyesRemoval, AToolOnlyEffectWithoutParametersOutsideTheMenu)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdRedEyesRemoval);
    ASSERT_NE(dynamic_cast<FxRedEyesRemoval*>(effect.get()), nullptr);
    EXPECT_EQ(int(effect->GetId()), 38);
    EXPECT_EQ(std::string(effect->GetInternalName().GetData()), "RedEyesRemoval");
    EXPECT_EQ(std::string(effect->GetDisplayName().GetData()), "\"Red eye\"tool");
    EXPECT_EQ(std::string(effect->GetCategoryName().GetData()), "Color filter");
    EXPECT_FALSE(effect->HasParams());
    EXPECT_FALSE(effect->IsNeutral());
    EXPECT_EQ(effect->GetPanel(), nullptr);
    EXPECT_TRUE(effect->IsMenuHidden());

    // The Effects menu of every built-in effect leaves it out.
    static EffectSrv service(GetLibraryEffects());
    const std::vector<EffectId> ids = service.GetBuiltInEffects();
    ASSERT_NE(std::find(ids.begin(), ids.end(), kEffectIdRedEyesRemoval), ids.end());
    const EffectsMenuModel model(service, ids);
    int effects = 0, redEye = 0;
    const auto walk = [&](const auto& self, const std::vector<EffectsMenuModel::Item>& items) -> void
    {
        for (const EffectsMenuModel::Item& item : items)
        {
            if (item.kind == EffectsMenuModel::Item::kEffect)
            {
                ++effects;
                redEye += item.id == kEffectIdRedEyesRemoval;
            }
            self(self, item.items);
        }
    };
    walk(walk, model.GetItems());
    EXPECT_GT(effects, 40);
    EXPECT_EQ(redEye, 0);
}

} // namespace
