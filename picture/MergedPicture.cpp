#include "MergedPicture.h"

#include "Layer.h"
#include "MergeElem.h"
#include "MergeRenderContext.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixMapARGB32.h"
#include "PixelBlend.h"
#include "RStr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

namespace
{

constexpr int kPanoramaNameId = 50345; // "Panorama"
constexpr int kMergingTextId = 50346;  // "Merging pictures"
constexpr uint32_t kWhite = 0x00FFFFFFu;
// Rows every element must share before cropping to them is worth it.
constexpr int64_t kMinCropRows = 10;
// Wide merges of many elements render in vertical strips of a quarter of the width each.
constexpr int kStrips = 4;
constexpr int kStripsFromElements = 4;
constexpr int kStripsAboveWidth = 1000;

int Saturate(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int64_t ViewToPicture64(int64_t v, int64_t zoom)
{
    if (zoom > 0)
        return v / (2 * zoom);
    if (zoom < 0)
        return v * (-2 * zoom);
    return v;
}

int64_t PictureToView64(int64_t v, int64_t zoom)
{
    if (zoom > 0)
        return v * 2 * zoom;
    if (zoom < 0)
        return v / (-2 * zoom);
    return v;
}

// The element's size: the picture's for a picture element, else its own fields; never negative.
GPoint SizeOf(const MergeElem& e)
{
    if (e.isPicture)
        return e.picture ? e.picture->GetSize() : GPoint(0, 0);
    return GPoint(std::max(0, e.width), std::max(0, e.height));
}

// Row f of the element's own pixels, or null when it has none to show.
const uint32_t* SourceRow(const MergeElem& e, int f, int width)
{
    if (e.isPicture)
    {
        const BV::Layer* background = e.picture ? e.picture->GetLayer(0) : nullptr;
        return background ? background->GetPixels()->GetPixelPtr(0, f) : nullptr;
    }
    return e.pixels ? e.pixels + static_cast<int64_t>(f) * width : nullptr;
}

// Blends the visible objects of a picture element over the scratch columns j .. e - 1.
void DrawObjects(const MergeElem& elem, int f, int64_t xo, int zoom, int64_t j, int64_t end,
                 uint32_t* scratch)
{
    for (int index = 1;; ++index)
    {
        const BV::Layer* object = elem.picture->GetObject(index);
        if (!object)
            break;
        const GPoint pos = object->GetPosition();
        const int ow = object->GetWidth();
        const int oh = object->GetHeight();
        if (!object->IsVisible() || f < pos.y || f >= static_cast<int64_t>(pos.y) + oh)
            continue;
        const uint32_t* row = object->GetPixels()->GetPixelPtr(0, f - pos.y);
        const signed char mixOp = object->GetMixOp();
        const int transparency = object->GetTransparency();
        const int64_t left = static_cast<int64_t>(elem.x) + pos.x;
        for (int64_t k = j; k < end; ++k)
        {
            const int64_t c = ViewToPicture64(xo + k, zoom) - left;
            if (c < 0 || c >= ow)
                continue;
            const uint32_t pixel = row[c];
            if (pixel >> 24)
                scratch[k] = BlendPixel(scratch[k], pixel, mixOp, transparency);
        }
    }
}

} // namespace

int ViewToPictureCoord(int v, int zoom)
{
    return Saturate(ViewToPicture64(v, zoom));
}

int PictureToViewCoord(int v, int zoom)
{
    return Saturate(PictureToView64(v, zoom));
}

GPoint GetMergedPictureSize(MergeElemVector& elements)
{
    // 64-bit throughout: the sums of many wide elements must not wrap into a small size.
    std::vector<int64_t> ys(elements.size(), 0);
    int64_t right = 0;
    bool first = true;
    size_t previous = 0;
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const MergeElem* e = elements[i];
        if (!e)
            continue;
        const GPoint size = SizeOf(*e);
        if (first)
        {
            elements[i]->x = 0;
            ys[i] = 0;
            right = size.x;
            first = false;
        }
        else
        {
            elements[i]->x = Saturate(right - e->overlap);
            int64_t y = ys[previous] + e->verticalOffset;
            if (y < 0)
            {
                for (size_t k = 0; k < i; ++k)
                    ys[k] -= y;
                y = 0;
            }
            ys[i] = y;
            right += static_cast<int64_t>(size.x) - e->overlap;
        }
        previous = i;
    }
    if (first)
        return GPoint(0, 0);
    int64_t height = 0;
    for (size_t i = 0; i < elements.size(); ++i)
    {
        if (!elements[i])
            continue;
        elements[i]->y = Saturate(ys[i]);
        height = std::max(height, ys[i] + SizeOf(*elements[i]).y);
    }
    return GPoint(Saturate(right), Saturate(height));
}

void RenderMergedRow(MergeElemVector& elements, int row, MergeRenderContext& context, uint32_t* output,
                     int length)
{
    if (!output || length <= 0)
        return;
    std::fill(output, output + length, 0xFFFFFFFFu);
    uint32_t* scratch = context.scratchRow;
    if (!scratch)
        return;
    const int64_t xo = context.xOrigin;
    const int64_t yo = context.yOrigin;
    const int zoom = context.zoom;

    for (MergeElem* elem : elements)
    {
        if (!elem)
            continue;
        const GPoint size = SizeOf(*elem);
        const int w = size.x;
        const int h = size.y;
        const int64_t f = ViewToPicture64(row + yo, zoom) - elem->y;
        if (f < 0 || f >= h)
            continue;
        // The output columns j .. end - 1 that the element covers.
        const int64_t shift = xo + PictureToView64(-static_cast<int64_t>(elem->x), zoom);
        const int64_t j = shift < 0 ? -shift : 0;
        int64_t end = PictureToView64(w, zoom) - shift;
        if (j >= length || j >= end)
            continue;
        end = std::min<int64_t>(end, length);

        const uint32_t* source = SourceRow(*elem, static_cast<int>(f), w);
        for (int64_t k = j; k < end; ++k)
        {
            const int64_t m = std::max<int64_t>(0, ViewToPicture64(xo + k, zoom) - elem->x);
            scratch[k] = source && m < w ? source[m] : kWhite;
        }
        if (elem->isPicture && elem->picture)
            DrawObjects(*elem, static_cast<int>(f), xo, zoom, j, end, scratch);

        // The cross-fade band within the overlap: left of it the output stays, right of it the
        // element replaces it, across it the element's weight rises from 0 in steps of 1/256.
        elem->blendWidth = std::clamp(elem->blendWidth, 0, 100);
        elem->blendPosition = std::clamp(elem->blendPosition, 0, 100);
        const int64_t overlap = elem->overlap;
        const int64_t fade = overlap * elem->blendWidth / 100;
        const int64_t bandStart = (overlap - fade) * elem->blendPosition / 100;
        for (int64_t k = j; k < end; ++k)
        {
            const int64_t v = std::max<int64_t>(0, ViewToPicture64(xo + k, zoom) - elem->x) - bandStart;
            if (v < 0)
                continue;
            const uint32_t s = scratch[k];
            uint32_t& o = output[k];
            if (v >= fade)
            {
                o = (o & 0xFF000000u) | (s & 0x00FFFFFFu);
                continue;
            }
            const uint32_t a = static_cast<uint32_t>(v * 256 / fade);
            const uint32_t b = 256 - a;
            uint32_t mixed = o & 0xFF000000u;
            for (int shiftBits = 0; shiftBits < 24; shiftBits += 8)
            {
                const uint32_t cs = (s >> shiftBits) & 0xFF;
                const uint32_t co = (o >> shiftBits) & 0xFF;
                mixed |= ((a * cs + b * co) >> 8) << shiftBits;
            }
            o = mixed;
        }
    }
}

BV::Picture* CreateMergedPicture(MergeElemVector& elements, bool crop)
{
    if (elements.empty())
        return nullptr;
    const GPoint size = GetMergedPictureSize(elements);
    if (size.x <= 0 || size.y <= 0)
        return nullptr;

    int64_t top = 0;
    int64_t bottom = size.y;
    if (crop)
    {
        int64_t commonTop = INT64_MIN;
        int64_t commonBottom = INT64_MAX;
        for (const MergeElem* e : elements)
        {
            if (!e)
                continue;
            commonTop = std::max<int64_t>(commonTop, e->y);
            commonBottom = std::min<int64_t>(commonBottom, static_cast<int64_t>(e->y) + SizeOf(*e).y);
        }
        if (commonBottom - commonTop >= kMinCropRows)
        {
            top = commonTop;
            bottom = commonBottom;
        }
    }
    const int width = size.x;
    const int rows = static_cast<int>(bottom - top);
    // A pixel map holds at most INT_MAX bytes; larger merges are refused before anything is made.
    if (int64_t(width) * rows > INT_MAX / 4)
        return nullptr;

    // The picture first: it refuses sizes that memory cannot back before the row is zeroed.
    std::unique_ptr<BV::Picture> picture;
    try
    {
        picture = std::make_unique<BV::Picture>(GPoint(width, rows));
    }
    catch (...)
    {
        return nullptr;
    }
    std::unique_ptr<uint32_t[]> scratch(new (std::nothrow) uint32_t[static_cast<size_t>(width)]());
    if (!scratch)
        return nullptr;

    MergeRenderContext context;
    context.scratchRow = scratch.get();
    PixMapARGB32* target = picture->GetLayer(0)->GetPixels();
    const int elementCount = static_cast<int>(elements.size());
    if (elementCount < kStripsFromElements || width <= kStripsAboveWidth)
    {
        g_pictureHost.ProgressBegin(LoadRStrGString(kMergingTextId), rows);
        for (int r = 0; r < rows; ++r)
        {
            RenderMergedRow(elements, static_cast<int>(top) + r, context, target->GetPixelPtr(0, r), width);
            g_pictureHost.ProgressStep(1);
        }
    }
    else
    {
        // Strip by strip keeps the rows of the elements that one strip reads in the caches.
        g_pictureHost.ProgressBegin(LoadRStrGString(kMergingTextId), kStrips * rows);
        const int stripWidth = width / kStrips;
        for (int s = 0; s < kStrips; ++s)
        {
            const int left = s * stripWidth;
            const int length = s + 1 < kStrips ? stripWidth : width - left;
            context.xOrigin = left;
            for (int r = 0; r < rows; ++r)
            {
                RenderMergedRow(elements, static_cast<int>(top) + r, context, target->GetPixelPtr(left, r),
                                length);
                g_pictureHost.ProgressStep(1);
            }
        }
    }
    g_pictureHost.ProgressEnd();
    scratch.reset();

    picture->SetModified(true);
    GString name = LoadRStrGString(kPanoramaNameId);
    // The main window counts its untitled pictures; without one (batch use) the name stands alone.
    int number = 0;
    if (g_pictureHost.NextUntitledNumber(number))
        name += GString(number);
    picture->SetFileName(name);
    return picture.release();
}
