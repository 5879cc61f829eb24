// The picture of a colour button: the button face with a rectangle of the colour on it, as the
// effect panels and the shadow and text effects dialogs show a chosen colour.
#pragma once
#include <cstdint>

class TBitBtn;

// The rectangle of colour on the 25 x 17 picture.
constexpr int kColorSwatchLeft = 3, kColorSwatchTop = 2, kColorSwatchRight = 22, kColorSwatchBottom = 15;

// Gives the button that picture; the colour is 0x00RRGGBB as it is to be seen (callers put it
// through the monitor gamma first).
void SetColorButtonGlyph(TBitBtn* button, uint32_t shownColor);
