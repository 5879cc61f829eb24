// The cross that marks where the clone tool takes its pixels from: a 19-pixel horizontal and
// vertical bar at every zoom; their common pixel is inverted twice and keeps the picture's colour,
// so the point itself stays visible.
#pragma once
#include "IconOvOb.h"

class CloneSrcOvOb : public IconOvOb
{
  public:
    static constexpr int kSize = 19;

    CloneSrcOvOb() : IconOvOb(GPoint(kSize, kSize), GPoint(10, 10)) {}

    void Draw(const OverlayDrawContext& context) override;
};
