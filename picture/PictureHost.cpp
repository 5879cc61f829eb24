#include "PictureHost.h"

PictureHost g_pictureHost;

GColor PictureHost::GetPaintColor() const
{
    return paintColor ? paintColor() : GColor();
}

bool PictureHost::NextUntitledNumber(int& number) const
{
    if (!nextUntitledNumber)
        return false;
    number = nextUntitledNumber();
    return true;
}

PictureViewPtr PictureHost::MakeView() const
{
    return makeView ? makeView() : PictureViewPtr(nullptr, nullptr);
}
