// Names the glyph buttons share.
#pragma once

// Where the glyph sits against the caption.
enum TButtonLayout
{
    blGlyphLeft,
    blGlyphRight,
    blGlyphTop,
    blGlyphBottom
};

// The look of a speed button: up, unavailable, pressed, held down.
enum TButtonState
{
    bsUp,
    bsDisabled,
    bsDown,
    bsExclusive
};
