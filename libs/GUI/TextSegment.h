// One piece of a text block's text: a word with its measured extent, or a line break.
#pragma once
#include "GString.h"

#include <cstdint>

struct TextSegment
{
    enum Kind : uint8_t
    {
        Word = 0,
        LineBreak = 1
    };

    uint8_t kind = Word;
    GString text;
    int width = 0;
    int height = 0;
};
