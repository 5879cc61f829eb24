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

// The ready-made bitmap buttons: each brings its caption and modal result.
enum TBitBtnKind
{
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
