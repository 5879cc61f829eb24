/*
 * Makes the layout picture at the source's size, then copies name, format and background pixels
 * into its own layer 0.
 */
#include "DVDLayoutAlphaPicture.h"

#include "Layer.h"
#include "PixMapARGB32.h"

DVDLayoutAlphaPicture::DVDLayoutAlphaPicture(const BV::Picture& source) : DVDLayoutPicture(source.GetSize())
{
    SetFileName(source.GetFileName());
    SetFormatId(source.GetFormatId());
    GetLayer(0)->GetPixels()->Copy(*source.GetLayer(0)->GetPixels());
}

DVDLayoutAlphaPicture::~DVDLayoutAlphaPicture() = default;
