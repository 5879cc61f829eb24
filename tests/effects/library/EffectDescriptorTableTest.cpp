// Each effect's parameter descriptor table in its byte form, as an independent reader prints it,
// and the values a table hands back to the effect (clamped to the parameter's range).
#include "FxAddNoise.h"
#include "FxBarrelPin.h"
#include "FxColorize.h"
#include "FxHSB.h"
#include "FxMotionBlur.h"
#include "FxRGB.h"
#include "FxRotationBlur.h"
#include "FxZoomBlur.h"

#include "ColourEffectCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// One effect with its expected table text and, optionally, a round trip of values. The first
// number of each pair in values is the parameter's position in the table, counted from 0 in the
// order of the printed lines.
struct DescriptorCase
{
    // Becomes the last part of the test's name, so it must be unique in kCases and consist of
    // letters, digits or underscores.
    const char* name;
    // A factory rather than an object, so that no effect is built during static initialisation and
    // each test gets a fresh one.
    std::function<std::unique_ptr<Effect>()> make;
    // As the reader prints it.
    const char* text;
    // Set into the table and taken back by the effect; none: the table is only read.
    std::vector<std::pair<int, int>> values;
    // Run on the effect before it takes the values.
    std::function<void(Effect&)> prepare;
    // Required whenever values is not empty, because the test then calls it without a null test;
    // prepare may stay null.
    std::function<void(Effect&)> check;
};

// Constructs the effect directly, without the effect service that colourcheck::Make goes through.
template <class Fx> std::unique_ptr<Effect> Plain()
{
    return std::make_unique<Fx>();
}

// The cast to a reference throws std::bad_cast when a case names the wrong class, so a mismatch
// fails the test.
template <class Fx> Fx& As(Effect& effect)
{
    return dynamic_cast<Fx&>(effect);
}

const DescriptorCase kCases[] = {
    {"RotationBlur",
     Plain<FxRotationBlur>,
     "size=176 version=1 id=18 count=2\n"
     "int 1 100 10 Amount\n"
     "int 0 2 0 Mode\n0: Amount\n1: Left-rotate\n2: Right-rotate\n",
     {{0, 0}, {1, 2}},
     nullptr,
     [](Effect& e)
     {
         // 0 lies below the minimum of 1 and is raised to it; mode 2 is in range and passes
         // unchanged.
         EXPECT_EQ(As<FxRotationBlur>(e).Distance, 1);
         EXPECT_EQ(As<FxRotationBlur>(e).Mode, 2);
     }},
    {"ZoomBlur",
     Plain<FxZoomBlur>,
     "size=176 version=1 id=17 count=2\n"
     "int 1 100 20 Strength\n"
     "int 0 2 0 Mode\n0: Amount\n1: Zoom in\n2: Zoom out\n",
     {{0, 300}, {1, 1}},
     nullptr,
     [](Effect& e)
     {
         EXPECT_EQ(As<FxZoomBlur>(e).Distance, 100);
         EXPECT_EQ(As<FxZoomBlur>(e).Mode, 1);
     }},
    {"MotionBlur",
     Plain<FxMotionBlur>,
     "size=176 version=1 id=16 count=2\n"
     "int 0 359 0 Direction (\xC2\xB0)\n"
     "int 1 63 4 Distance\n",
     {{0, 400}, {1, 12}},
     nullptr,
     [](Effect& e)
     {
         // The angle is clamped like any other number: 400 becomes 359 and does not wrap round to
         // 40.
         EXPECT_EQ(As<FxMotionBlur>(e).Degree, 359);
         EXPECT_EQ(As<FxMotionBlur>(e).Distance, 12);
     }},
    {"BarrelPin",
     Plain<FxBarrelPin>,
     "size=168 version=1 id=55 count=2\n"
     "int -100 100 0 Effect\n"
     "switch 0 No borders\n",
     {{0, -300}, {1, 1}},
     [](Effect& e) { As<FxBarrelPin>(e).Color = 0x112233; },
     [](Effect& e)
     {
         // The table has no colour parameter, yet taking the values sets Color to white. The case
         // prepares 0x112233 first so that this change can be seen.
         EXPECT_EQ(As<FxBarrelPin>(e).Value, -100);
         EXPECT_TRUE(As<FxBarrelPin>(e).AvoidBorders);
         EXPECT_EQ(As<FxBarrelPin>(e).Color, 0xFFFFFFu);
     }},
    {"AddNoise",
     Plain<FxAddNoise>,
     "size=248 version=1 id=23 count=3\n"
     "int 0 100 50 Strength\n"
     "int 0 100 80 Density\n"
     "switch 1 Colored noise\n",
     {},
     nullptr,
     nullptr},
    {"HSB",
     [] { return colourcheck::Make(kEffectIdHSB); },
     "size=256 version=1 id=8 count=3\n"
     "int 0 360 0 Hue\n"
     "int -100 100 0 Saturation\n"
     "int -100 100 0 Brightness\n",
     {},
     nullptr,
     nullptr},
    {"RGB",
     [] { return colourcheck::Make(kEffectIdRGB); },
     "size=256 version=1 id=7 count=3\n"
     "int -255 255 0 Red\n"
     "int -255 255 0 Green\n"
     "int -255 255 0 Blue\n",
     {},
     nullptr,
     nullptr},
    {"Colorize",
     [] { return colourcheck::Make(kEffectIdColorize); },
     "size=256 version=1 id=51 count=3\n"
     "int 0 255 128 Red\n"
     "int 0 255 80 Green\n"
     "int 0 255 60 Blue\n",
     {},
     nullptr,
     nullptr},
};

class EffectDescriptorTable : public ::testing::TestWithParam<DescriptorCase>
{
};

TEST_P(EffectDescriptorTable, ReadByAnIndependentReaderAndTakenBack)
{
    const DescriptorCase& c = GetParam();
    std::unique_ptr<Effect> effect = c.make();
    ASSERT_NE(effect, nullptr);
    // The whole text must match, so a missing table or a failing reader also fails here, with its
    // message shown as the actual text.
    EXPECT_EQ(colourcheck::TableAsReadByScript(*effect), c.text);
    if (c.values.empty())
        return;
    std::optional<EffectParamTable> table = effect->GetParamDescriptors();
    ASSERT_TRUE(table);
    for (const auto& [index, value] : c.values)
        table->SetValue(index, value);
    // Runs after the table was fetched, so what it changes in the effect is not carried in the
    // table.
    if (c.prepare)
        c.prepare(*effect);
    // By the end of this call out-of-range numbers must have been brought into range, whichever
    // side of the exchange clamps them.
    effect->TakeDescriptorValues(*table);
    c.check(*effect);
}

// Names each test after its case, as in RotationBlur, instead of by a bare index.
INSTANTIATE_TEST_SUITE_P(Effects, EffectDescriptorTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DescriptorCase>& info)
                         { return std::string(info.param.name); });

} // namespace
