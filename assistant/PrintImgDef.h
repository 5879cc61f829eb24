// One picture of a print layout: an open picture of the program or a picture file read into
// memory, its rectangle on the page in printer pixels, and the text printed under it.
#pragma once
#include "GString.h"
#include "Thumbnail.h"
#include "wintypes.h"

namespace BV
{
class Picture;
}

struct PrintImgDef
{
    PrintImgDef() = default;
    PrintImgDef(const PrintImgDef&) = delete;
    PrintImgDef& operator=(const PrintImgDef&) = delete;
    // Frees the pixel block.
    ~PrintImgDef();

    // Set for items of an open picture; not owned.
    BV::Picture* picture = nullptr;
    // File items: the picture's size, resolutions and depth as the loader service read them.
    Thumbnail info;
    // File items: info.width x info.height pixels of 4 bytes (blue, green, red, unused), rows
    // from the top, in the system's global memory (the JPX step may replace the block).
    unsigned char* pixels = nullptr;
    bool isOpenPicture = false;
    // File items: the file's full path.
    GString path;
    bool keepAspect = true;
    // Left, top, right, bottom on the page, printer pixels.
    RECT rect{0, 0, 0, 0};
    // The text printed under the picture, and the template it was expanded from.
    GString text;
    GString textTemplate;
    // File items: the file's description when the item was made.
    GString description;

    // The size of the source pixels: the open picture's or the file's.
    int SourceWidth() const;
    int SourceHeight() const;
    // The item's physical aspect ratio, (width / height) / (horizontal / vertical resolution);
    // the resolutions count as equal when the one the ratio divides by is missing.
    double AspectRatio() const;
};
