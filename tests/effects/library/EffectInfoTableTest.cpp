// What each library effect is called and where it is sorted, and how stored values are kept within
// their ranges: one table of cases for every effect instead of a near-copy per effect.
#include "Effect.h"
#include "EffectTable.h"
#include "GParamSet.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Scans the registration table from the start and returns the first entry with this id as a fresh
// object that the caller owns. An unknown id gives null, so callers must check before use.
// InitParams is not called here, so the effect is as its factory left it.
std::unique_ptr<Effect> Make(int id)
{
    for (const EffectRegistration& registration : GetLibraryEffects())
        if (registration.id == id)
            return std::unique_ptr<Effect>(registration.create());
    return nullptr;
}

// One expected row. The initialisers below are positional, so a field added or moved here means
// changing every row of kNames.
struct Names
{
    // Checked twice: against the id in the registration and against the id the created effect
    // reports, which must agree.
    int id;
    const char* internalName;
    const char* displayName;
    int category;
    // The second number of the info pair (the first is always 0).
    int info;
    // When false, the test also requires GetPanel to return null.
    bool hasParams;
    bool menuHidden;
    // At the defaults.
    bool neutral;
    // Whether it has parameters that change nothing.
    bool settableNeutral;
};

// In the order of the library's table.
const Names kNames[] = {
    {1, "RGB2GBR", "RGB<->GBR", 1100, 0, false, false, false, false},
    {2, "RGB2BRG", "RGB<->BRG", 1100, 0, false, false, false, false},
    {3, "G2B", "Green<->Blue", 1100, 0, false, false, false, false},
    {4, "R2G", "Red<->Green", 1100, 0, false, false, false, false},
    {5, "R2B", "Red<->Blue", 1100, 0, false, false, false, false},
    {23, "AddNoise", "Add noise", 7000, 0, true, false, false, true},
    {36, "Paint", "Paint", 0, 0, false, false, false, false},
    {42, "LevelBalance", "Level balance", 1000, 1, true, false, true, true},
    {40, "ColorGradient", "Color with gradient", 1000, 1, true, false, false, false},
    {7, "RGB", "Red/Green/Blue", 1000, 1, true, false, true, true},
    {8, "HSB", "Hue/Saturation/Brightness", 1000, 0, true, false, true, true},
    {51, "Colorize", "Dye", 1000, 1, true, false, false, false},
    {41, "ColorBalance", "Color balance", 1000, 1, true, false, true, true},
    {39, "ToneCurve", "Shade curve", 1000, 1, true, false, true, true},
    {6, "BrightContrast", "Brightness/Contrast", 1000, 1, true, false, true, true},
    {9, "Gamma", "Gamma correction", 1000, 1, true, false, true, true},
    {11, "Posterize", "Poster", 1000, 1, true, false, false, true},
    {10, "Threshold", "Threshold", 1000, 1, true, false, false, false},
    {0, "Negative", "Negative", 1000, 0, false, false, false, false},
    {34, "Clone", "Clone", 0, 0, false, true, false, false},
    {38, "RedEyesRemoval", "\"Red eye\"tool", 1000, 0, false, true, false, false},
    {30, "Deinterlace", "Deinterlace", 11000, 1, true, false, false, false},
    {24, "Randomize", "Diffuse", 7000, 0, true, false, false, true},
    {15, "Blur", "Soft-focus effect", 12000, 0, true, false, false, true},
    {33, "GaussBlur", "Gaussian blur", 12000, 0, true, false, false, true},
    {14, "GaussBlurSel", "Gaussian blur (smart)", 12000, 0, true, false, false, true},
    {13, "Sharpen", "Sharpen", 5000, 1, true, false, false, false},
    {57, "BiDirSharpen", "Sharpen", 5000, 1, true, false, false, true},
    {12, "UnsharpMask", "Unsharp mask", 5000, 0, true, false, false, true},
    {35, "FxConvolution", "User filter", 14000, 0, true, false, true, true},
    {29, "Edges", "Find edges", 6000, 0, true, false, false, false},
    {16, "MotionBlur", "Motion blur", 12000, 0, true, false, false, true},
    {18, "RotationBlur", "Rotation blur", 12000, 0, true, false, false, true},
    {17, "ZoomBlur", "Camera zoom", 12000, 0, true, false, false, true},
    {19, "Median", "Median blur", 7000, 0, true, false, false, true},
    {21, "Minimum", "Local minimum", 7000, 0, true, false, false, true},
    {20, "Maximum", "Local maximum", 7000, 0, true, false, false, true},
    {22, "RemoveSpots", "Remove spots", 7000, 0, true, false, false, true},
    {53, "NoiseSurp", "Noise reduction", 7000, 0, true, false, false, true},
    {54, "NoiseSurpSel", "Noise reduction (selective)", 7000, 0, true, false, false, true},
    {55, "BarrelPin", "Barrel/Pincushion Correction", 10000, 0, true, false, true, true},
    {56, "ChromAbber", "Chromatic Aberration", 1000, 0, true, false, true, true},
    {58, "FishEye", "Fisheye perspective", 10000, 0, true, false, true, true},
    {26, "Twirl", "Warp", 10000, 0, true, false, false, true},
    {46, "Emboss", "Emboss", 6000, 0, true, false, false, false},
    {31, "Relief", "Relief", 6000, 0, true, false, false, true},
    {44, "BumpMap", "Bumpmap", 6000, 0, true, false, false, false},
    {45, "Highlight", "Highlight", 14000, 0, true, false, false, false},
    {37, "FlipPage", "Flip page", 14000, 0, true, false, false, false},
    {50, "Perspective", "Perspective", 10000, 1, true, false, false, true},
    {32, "Pixelize", "Mosaic", 9000, 0, true, false, false, true},
    {27, "ConcentricWaves", "Concentric waves", 10000, 0, true, false, false, true},
    {25, "DentBump", "Dent/bump", 10000, 0, true, false, true, true},
    {28, "PlanarWaves", "Even waves", 10000, 0, true, false, false, true},
    {47, "Canvoria", "Painting", 2000, 0, true, false, false, false},
};

// Walks the library's table and kNames in step, so the order of registration is tested along with
// the contents. An effect inserted in the middle of the library needs its row at the same place
// here.
TEST(EffectInfoTable, EveryLibraryEffectsIdNamesCategoryAndParameters)
{
    // This has to be an ASSERT: the loop indexes kNames by a running counter, and a longer library
    // table would otherwise read past the end of the array.
    ASSERT_EQ(GetLibraryEffects().size(), std::size(kNames));
    size_t row = 0;
    for (const EffectRegistration& registration : GetLibraryEffects())
    {
        // Taken by position and not looked up by id, so two swapped registrations fail on the id
        // check in the next lines.
        const Names& c = kNames[row++];
        SCOPED_TRACE(c.internalName);
        EXPECT_EQ(int(registration.id), c.id);
        const std::unique_ptr<Effect> effect(registration.create());
        ASSERT_NE(effect, nullptr);
        // Puts the default values in place, which the IsNeutral check further down depends on.
        effect->InitParams(false);
        EXPECT_EQ(int(effect->GetId()), c.id);
        EXPECT_EQ(std::string(effect->GetInternalName().GetData()), c.internalName);
        EXPECT_EQ(std::string(effect->GetDisplayName().GetData()), c.displayName);
        EXPECT_EQ(effect->GetCategory(), c.category);
        // The first number is fixed at 0 for every effect, so the row carries just the second:
        // LevelBalance expects (0, 1), HSB expects (0, 0).
        EXPECT_EQ(effect->GetInfoPair(), std::make_pair(0, c.info));
        EXPECT_EQ(effect->HasParams(), c.hasParams);
        EXPECT_EQ(effect->IsMenuHidden(), c.menuHidden);
        EXPECT_EQ(effect->IsNeutral(), c.neutral);
        // An effect without parameters has no panel either.
        if (!c.hasParams)
        {
            EXPECT_EQ(effect->GetPanel(), nullptr);
        }
        // A second object, because SetNeutralParams overwrites values and the first one stands for
        // the defaults. It goes without InitParams, so the neutral values must not depend on the
        // defaults having been set first.
        const std::unique_ptr<Effect> neutral(registration.create());
        // The return value tells whether the effect has a neutral setting at all. AddNoise is not
        // neutral at its defaults but returns true here, and must then report itself neutral;
        // Colorize returns false and is not asked further.
        EXPECT_EQ(neutral->SetNeutralParams(), c.settableNeutral);
        if (c.settableNeutral)
        {
            EXPECT_TRUE(neutral->IsNeutral());
        }
    }
}

// A value stored under a key, and the value the effect keeps of it (as it stores it again).
struct Stored
{
    // Picks the effect through Make, so it must be an id in the library's table.
    int id;
    const char* key;
    int stored;
    int kept;
};

// Rows sit just outside a limit, far outside it, or exactly on it, where the value must come back
// unchanged. Clamping and masking give different results for the same kind of input: 0x1234567
// clamps to 0xFFFFFF, while keeping its low 24 bits would give 0x234567. For the masked colours
// 0x7F102030 becomes 0x102030, and -1, with all bits set, becomes 0xFFFFFF.
const Stored kStored[] = {
    // Bump map.
    {44, "HorzPos", 101, 100},
    {44, "HorzPos", -1, 0},
    {44, "VertPos", INT_MAX, 100},
    {44, "LightWidth", 0, 1},
    {44, "LightWidth", 102, 100},
    {44, "LightHeight", 0, 1},
    {44, "Roughness", 0, 1},
    {44, "Roughness", 101, 100},
    {44, "Intensity", INT_MIN, 1},
    {44, "Intensity", 100, 100},
    // A colour is kept within the colours: -1 is no white here.
    {44, "Color", -1, 0},
    {44, "Color", 0x1234567, 0xFFFFFF},
    // Emboss.
    {46, "Depth", 141, 100},
    {46, "Depth", 1000, 100},
    {46, "Depth", 0, 1},
    {46, "Depth", 100, 100},
    {46, "Depth", 1, 1},
    {46, "EnvLight", 151, 100},
    {46, "EnvLight", 0, 1},
    {46, "EnvLight", INT_MIN, 1},
    {46, "Direction", -1, 0},
    {46, "Direction", 36001, 36000},
    {46, "Smooth", 101, 100},
    {46, "Smooth", -1, 0},
    {46, "Glanz", 301, 300},
    {46, "Glanz", -10, 0},
    {46, "Inclination", 91, 90},
    {46, "Inclination", -1, 0},
    {46, "Metal", 256, 255},
    {46, "Metal", INT_MAX, 255},
    {46, "Color", -1, 0},
    {46, "Color", 0x1234567, 0xFFFFFF},
    // The page curl's colours keep their low 24 bits: -1 is white.
    {37, "BackgroundColor", -1, 0xFFFFFF},
    {37, "PaperColor", 0x7F102030, 0x102030},
    // The bevel's too.
    {45, "Color", -1, 0xFFFFFF},
};

// Sends each value through a load and a save and compares what comes out, so the limits are seen
// through the effect's stored form and not through its fields.
TEST(EffectInfoTable, StoredValuesAreKeptWithinTheirRanges)
{
    for (const Stored& c : kStored)
    {
        // Names the failing row in the message, for example "46 Depth 141", as all rows share the
        // same checks.
        SCOPED_TRACE(std::to_string(c.id) + " " + c.key + " " + std::to_string(c.stored));
        const std::unique_ptr<Effect> effect = Make(c.id);
        ASSERT_NE(effect, nullptr);
        // Holds this one key and no other, so an effect must cope with a set that lacks the rest
        // of its parameters.
        GParamSet stored;
        stored.SetInt(GString(c.key), c.stored);
        effect->LoadParamsFromSet(stored);
        GParamSet kept;
        effect->SaveParamsToSet(kept);
        int value = 0;
        // Stops here if the key was not written back. Without it the initial 0 in value would pass
        // for a kept value in rows that expect 0, such as HorzPos with -1.
        ASSERT_TRUE(kept.GetInt(GString(c.key), value));
        EXPECT_EQ(value, c.kept);
    }
}

} // namespace
