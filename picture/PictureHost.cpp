/*
 * Holds the shared hook table and two of its fallback answers.
 */
#include "PictureHost.h"

PictureHost g_pictureHost;

GColor PictureHost::GetPaintColor() const
{
    return paintColor ? paintColor() : GColor();
}

bool PictureHost::NextUntitledNumber(int& number) const
{
    const int next = nextUntitledNumber ? nextUntitledNumber() : 0;
    // Without a positive number, the caller's variable stays unwritten.
    if (next <= 0)
        return false;
    number = next;
    return true;
}
