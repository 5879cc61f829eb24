/*
 * Translates an item's index in the effect browser into the effect and preset to start, a caption
 * and the name of a sample picture. A constant table in index order holds the first three; LookUp
 * is the range-checked way to it, and GetCaption goes through LookUp before it loads the text.
 * GetSampleName works from the number alone, so table order and sample file numbers have to agree.
 */
#include "FxBrowserEffects.h"

#include "RStr.h"

#include <cstdio>
#include <iterator>

namespace
{

// Not the same as preset 0: items 12 and 13 both start effect 8, the first with its defaults, the
// second with preset 0.
constexpr int kNoPreset = -1;
constexpr EffectId kPainting = 47;

// By index; the painting effect's presets 0 to 25 fill items 14 to 39.
constexpr FxBrowserEffect kItems[] = {
    {FxBrowserEffects::kNoEffect, kNoPreset, 49875, nullptr},
    {56, 0, 49350, nullptr},
    {51, 0, 49435, nullptr},
    {41, kNoPreset, 49475, nullptr},
    {9, 0, 49526, nullptr},
    {10, 0, 49541, nullptr},
    {6, 0, 49558, nullptr},
    {40, 0, 49755, nullptr},
    {0, kNoPreset, 49784, nullptr},
    {11, 0, 49913, nullptr},
    {7, 0, 49965, nullptr},
    {39, kNoPreset, 50085, nullptr},
    {8, kNoPreset, 50084, " (1)"},
    {8, 0, 50084, " (2)"},
    {kPainting, 0, 49340, nullptr},
    {kPainting, 1, 49408, " (1)"},
    {kPainting, 2, 49408, " (2)"},
    {kPainting, 3, 49660, nullptr},
    {kPainting, 4, 49670, nullptr},
    {kPainting, 5, 49674, nullptr},
    {kPainting, 6, 49673, nullptr},
    {kPainting, 7, 49761, nullptr},
    {kPainting, 8, 49770, nullptr},
    {kPainting, 9, 49861, nullptr},
    {kPainting, 10, 49862, " (1)"},
    {kPainting, 11, 49862, " (2)"},
    {kPainting, 12, 49862, " (3)"},
    {kPainting, 13, 49885, " (1)"},
    {kPainting, 14, 49885, " (2)"},
    {kPainting, 15, 49886, nullptr},
    {kPainting, 16, 49934, nullptr},
    {kPainting, 17, 50040, nullptr},
    {kPainting, 18, 50059, " (1)"},
    {kPainting, 19, 50059, " (2)"},
    {kPainting, 20, 50062, nullptr},
    {kPainting, 21, 50070, nullptr},
    {kPainting, 22, 50092, nullptr},
    {kPainting, 23, 50172, nullptr},
    {kPainting, 24, 50212, nullptr},
    {kPainting, 25, 50211, nullptr},
    {13, 0, 49976, nullptr},
    {45, kNoPreset, 49561, nullptr},
    {37, 0, 50004, nullptr},
    {44, kNoPreset, 49348, nullptr},
    {29, kNoPreset, 49626, nullptr},
    {46, kNoPreset, 49914, nullptr},
    {31, 0, 49950, nullptr},
    {22, kNoPreset, 49507, nullptr},
    {20, 0, 50469, nullptr},
    {19, 0, 49743, nullptr},
    {21, 0, 50468, nullptr},
    {23, 0, 49936, nullptr},
    {54, 0, 49938, nullptr},
    {53, 0, 49937, nullptr},
    {24, 0, 50215, nullptr},
    {32, 0, 49770, nullptr},
    {25, 0, 49369, nullptr},
    {28, kNoPreset, 49415, nullptr},
    {27, kNoPreset, 49653, nullptr},
    {50, kNoPreset, 49888, nullptr},
    {55, kNoPreset, 50086, nullptr},
    {26, kNoPreset, 50194, nullptr},
    {16, 0, 49294, nullptr},
    {33, kNoPreset, 49530, nullptr},
    {14, kNoPreset, 49531, nullptr},
    {17, kNoPreset, 49619, nullptr},
    {18, 0, 49967, nullptr},
    {15, 0, 50176, nullptr},
};
// Catches a row added or removed without changing kCount. It does not check the order: a row
// inserted in the middle shifts the index, and with it the sample number, of the rows after it.
static_assert(std::size(kItems) == FxBrowserEffects::kCount);

} // namespace

// When it returns false, found is left as the caller had it.
bool FxBrowserEffects::LookUp(int index, FxBrowserEffect& found)
{
    if (index < 0 || index >= kCount)
        return false;
    found = kItems[index];
    return true;
}

GString FxBrowserEffects::GetCaption(int index)
{
    FxBrowserEffect item{};
    if (!LookUp(index, item))
        return GString();
    GString caption = LoadRStrGString(item.captionId);
    // The suffix numbers items that share one text: item 12 is text 50084 followed by " (1)", item
    // 13 the same text with " (2)".
    if (item.captionSuffix)
        caption += item.captionSuffix;
    return caption;
}

// The index is not checked against the table. Index 7 gives "media/EffectThumbs/007.jpg"; three
// digits are a minimum, and even the longest int fits the 48 bytes.
GString FxBrowserEffects::GetSampleName(int index)
{
    char name[48];
    std::snprintf(name, sizeof name, "media/EffectThumbs/%03d.jpg", index);
    return GString(name);
}
