// The effect browser's 68 items: for each index the effect and preset it starts and the caption
// its thumbnail carries. Index 0 is the untouched picture and starts nothing.
#pragma once
#include "Effect.h"
#include "GString.h"

struct FxBrowserEffect
{
    // kNoEffect for index 0.
    EffectId effect;
    // -1: the effect's defaults.
    int preset;
    // The caption's text in the string table, and what follows it (" (1)"), or none.
    int captionId;
    const char* captionSuffix;
};

class FxBrowserEffects
{
  public:
    static constexpr int kCount = 68;
    static constexpr EffectId kNoEffect = 100;
    // False for indices outside 0 .. kCount - 1.
    static bool LookUp(int index, FxBrowserEffect& found);
    // The caption of the index from the string table; empty outside the browser.
    static GString GetCaption(int index);
    // The sample's file name below the program folder: "media/EffectThumbs/" and the index with
    // three digits, ".jpg".
    static GString GetSampleName(int index);
};
