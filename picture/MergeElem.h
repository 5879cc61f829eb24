// One input of a merge (a panorama): an open picture or the pixels of a picture file, with how
// it joins the input before it. The merge dialog makes and owns the inputs; the merge lays them
// out and renders them.
#pragma once
#include "GFileName.h"

#include <cstdint>

namespace BV
{
class Picture;
}

class MergeElem
{
  public:
    MergeElem() = default;
    MergeElem(const MergeElem&) = delete;
    MergeElem& operator=(const MergeElem&) = delete;
    // Frees the pixels.
    ~MergeElem();

    // The source when the element is a picture; not owned.
    BV::Picture* picture = nullptr;
    // The size when the element is not a picture.
    int32_t width = 0;
    int32_t height = 0;
    // width x height pixels (bytes blue, green, red, alpha, rows top down) when the element is
    // not a picture; owned, allocated with new[].
    uint32_t* pixels = nullptr;
    // How many columns the element overlaps the element before it.
    int32_t overlap = 0;
    // The element's offset downward from the element before it.
    int32_t verticalOffset = 0;
    // Percent of the overlap that is cross-faded, and where in the overlap the fade lies
    // (percent of the columns the fade leaves over that lie left of it).
    int32_t blendWidth = 100;
    int32_t blendPosition = 0;
    // Set when the element is a picture.
    bool isPicture = false;
    // The element's place in the merged picture, as GetMergedPictureSize laid it out.
    int32_t x = 0;
    int32_t y = 0;
    // The file the element came from; the dialog's own.
    GFileName fileName;
};
