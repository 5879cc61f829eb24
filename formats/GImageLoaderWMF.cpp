/*
 * Names the imaging kit's WMF type as the one for this loader.
 */
#include "GImageLoaderWMF.h"

#include "CxImage.h"

GImageLoaderWMF::GImageLoaderWMF() = default;

uint32_t GImageLoaderWMF::GetCxImageType() const
{
    return CXIMAGE_FORMAT_WMF;
}
