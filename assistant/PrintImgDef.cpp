#include "PrintImgDef.h"

#include "Picture.h"
#include "globalmem.h"

#include <cmath>

PrintImgDef::~PrintImgDef()
{
    if (pixels)
        GlobalFree(pixels);
}

int PrintImgDef::SourceWidth() const
{
    if (isOpenPicture)
        return picture ? picture->GetWidth() : 0;
    return info.width;
}

int PrintImgDef::SourceHeight() const
{
    if (isOpenPicture)
        return picture ? picture->GetHeight() : 0;
    return info.height;
}

double PrintImgDef::AspectRatio() const
{
    double width = SourceWidth();
    double height = SourceHeight();
    double resolutionRatio = 1.0;
    if (isOpenPicture)
    {
        if (picture && picture->GetResolutionY() != 0)
            resolutionRatio = picture->GetResolutionX() / picture->GetResolutionY();
    }
    else if (info.horizontalResolution != 0 && info.verticalResolution != 0)
        resolutionRatio = info.horizontalResolution / info.verticalResolution;
    // A missing horizontal resolution of an open picture counts as equal resolutions too.
    if (!(resolutionRatio > 0) || !std::isfinite(resolutionRatio))
        resolutionRatio = 1.0;
    if (width <= 0 || height <= 0)
        return 1.0;
    return width / height / resolutionRatio;
}
