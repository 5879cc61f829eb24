// Hue, luminance and saturation as the colour dialog shows them: each on a scale of 0 to 240
// (the hue wraps at 240), so that whole numbers step through the colours evenly.
#pragma once
#include "wintypes.h"

namespace win32::dlg
{
constexpr int kHlsMax = 240;

struct Hls
{
    int h = 0;
    int l = 0;
    int s = 0;
};

Hls RgbToHls(COLORREF rgb);
COLORREF HlsToRgb(const Hls& hls);
} // namespace win32::dlg
