// One picture of a print layout: an open picture of the program or a picture file read into
// memory, its rectangle on the page in printer pixels, and the text printed under it. A large
// file item keeps only a reduced copy of its pixels for the preview; printing reads the file
// again at its full size, one picture at a time, so a layout of several photos does not hold
// them all decoded.
#pragma once
#include "GString.h"
#include "Thumbnail.h"
#include "wintypes.h"

#include <cstdint>

class GPoint;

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
    // File items: pixelWidth x pixelHeight pixels of 4 bytes (blue, green, red, unused), rows
    // from the top, in the system's global memory (the JPX step may replace the block): the
    // whole picture (info.width x info.height), or a copy reduced for the preview.
    unsigned char* pixels = nullptr;
    int pixelWidth = 0;
    int pixelHeight = 0;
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

    // File items: whether `pixels` holds the whole picture at info's size.
    bool HoldsFullPixels() const;
    // File items: a copy reduced by whole factors, kept instead of a full block larger than
    // kHeldPixels pixels; the item's size stays info's.
    void ReduceHeldPixels();
    static constexpr int64_t kHeldPixels = int64_t(1) << 18;
    // File items: the file read again at info's size, as when the item was made (JPX step
    // included), in a new block of global memory the caller frees with GlobalFree; null when the
    // file can no longer be read at that size.
    unsigned char* ReadFullPixels() const;
    // The file at `path` read at the size its header gives (JPX step included when the loader
    // service's settings ask for it): a zero-filled block when decoding fails, null when no block
    // can be had or the size is beyond the program's picture limit. `size` gets the block's size.
    static unsigned char* ReadFilePixels(const GString& path, int width, int height, GPoint& size);
};
