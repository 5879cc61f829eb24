/*
 * Composes one screen block in the scratch map of a BlockContext: a checkerboard, the picture's
 * layers blended over it, then passes for monitor gamma, the selection outline and the overlay
 * objects. The passes work in place on the same pixels and share the context's block rectangles
 * and its 16.16 fixed-point picture positions. DrawLayers overwrites the picture part, so it has
 * to run before the passes that draw on top. What is in the block when ApplyMonitorGamma runs goes
 * through the gamma tables, while anything drawn later keeps its plain colours.
 */
#include "BlockRenderer.h"

#include "Layer.h"
#include "OverlayObject.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelBlend.h"
#include "Selection.h"

#include <algorithm>

namespace
{

// One source pixel in 16.16 fixed point. A step above it means that a screen pixel covers more
// than one source pixel, so the picture is shown reduced.
constexpr int64_t kOne = 0x10000;
// A screen pixel averages at most this many source columns (and rows), whatever the zoom.
constexpr int kMaxBoxSpan = 6;

// The columns (or rows) of a layer of the given size that the span [from, from + step) covers, with
// their weights in 1/256 of a pixel; columns whose share rounds to nothing are left out.
struct BoxSpan
{
    // Weight i belongs to cell first + i, so the cells of a span are consecutive.
    int first = 0;
    // Zero means that the span misses the layer; callers test this before they use the other
    // fields.
    int count = 0;
    uint32_t weights[kMaxBoxSpan] = {};
    // The sum of the weights kept, by which an average has to be divided.
    uint32_t total = 0;
};

// Positions are 16.16 and relative to the layer's own edge. For from = 0x18000 (1.5) and step =
// 0x20000 (2.0) the span ends at 3.5, so cells 1, 2 and 3 get the weights 128, 256 and 128, with a
// total of 512.
BoxSpan MakeSpan(int64_t from, int64_t step, int size)
{
    BoxSpan span;
    const int64_t to = from + step;
    const int64_t firstCell = std::max<int64_t>(0, from >> 16);
    // The end is exclusive, hence the - 1: a span from 0 to 0x20000 ends with cell 1 and does not
    // take in cell 2.
    const int64_t lastCell = std::min<int64_t>((to - 1) >> 16, size - 1);
    if (lastCell < firstCell)
        return span;
    // Cells after the sixth are dropped. The total counts only the kept ones, so the average stays
    // correctly scaled.
    const int64_t end = std::min<int64_t>(lastCell, firstCell + kMaxBoxSpan - 1);
    for (int64_t c = firstCell; c <= end; ++c)
    {
        const int64_t covered = std::min(to, (c + 1) << 16) - std::max(from, c << 16);
        const uint32_t weight = covered > 0 ? uint32_t(covered >> 8) : 0;
        // A sliver below 1/256 of a pixel is skipped at the start of the span and ends it later
        // on, so no gap can arise between the stored weights.
        if (weight == 0)
        {
            if (span.count == 0)
                continue;
            break;
        }
        if (span.count == 0)
            span.first = int(c);
        span.weights[span.count++] = weight;
        span.total += weight;
    }
    return span;
}

uint32_t* Row(const BlockContext& context, int y)
{
    return context.scratchMap->GetPixelPtr(0, y);
}

// The usual case, an opaque sample laid normally and fully, needs no blending.
inline uint32_t Blend(uint32_t below, uint32_t sample, signed char mixOp, int transparency)
{
    // The mask clears the alpha byte, because block pixels are kept as 0x00RRGGBB.
    if ((sample >> 24) == 0xFF && mixOp == PixMapARGB32::MixNormal && transparency == 0)
        return sample & 0x00FFFFFF;
    return BlendPixel(below, sample, mixOp, transparency);
}

} // namespace

// Width and height bound the loops of ApplyMonitorGamma, so the scratch map has to be at least
// this large. The drawing passes go by the rectangles of the context instead.
void BlockRenderer::SetBlockGeometry(int shift, int width, int height)
{
    m_blockShift = shift;
    m_blockWidth = width;
    m_blockHeight = height;
}

// A layerSelector of -1 draws the visible layers from index 0 upwards, later ones on top. Any
// other value draws that one layer, even a hidden one, directly on the checkerboard.
void BlockRenderer::DrawLayers(const BlockContext& context, int checkerShift)
{
    const GRect& part = context.picturePart;
    if (part.IsEmpty() || !context.picture)
        return;
    // The squares stay fixed to the picture's corner whatever the scroll position and zoom.
    for (int y = part.top; y < part.bottom; ++y)
    {
        uint32_t* row = Row(context, y);
        const int ry = context.blockOrigin.y + y - context.pictureExtent.top;
        for (int x = part.left; x < part.right; ++x)
        {
            const int rx = context.blockOrigin.x + x - context.pictureExtent.left;
            // With a checkerShift of 3 the squares are 8 pixels wide: rx 9 and ry 2 give 1 ^ 0, a
            // white pixel, while rx 9 and ry 9 give 1 ^ 1, a grey one.
            row[x] = ((rx >> checkerShift) ^ (ry >> checkerShift)) & 1 ? 0x00FFFFFFu : 0x00D0D0D0u;
        }
    }
    BV::Picture& picture = *context.picture;
    if (context.layerSelector == -1)
    {
        for (int i = 0; i < picture.GetLayerCount(); ++i)
        {
            BV::Layer* layer = picture.GetLayer(i);
            if (layer && layer->IsVisible())
                DrawLayer(context, layer);
        }
    }
    else
        DrawLayer(context, picture.GetLayer(context.layerSelector));
}

void BlockRenderer::DrawLayer(const BlockContext& context, BV::Layer* layer)
{
    if (!layer || context.picturePart.IsEmpty())
        return;
    // Tested before the pixels are asked for, so a layer outside the source area costs next to
    // nothing.
    if (layer->GetRect().Intersect(context.sourceRect).IsEmpty())
        return;
    const PixMapARGB32* pixels = layer->GetPixels(false);
    if (!pixels || pixels->GetWidth() <= 0 || pixels->GetSize().y <= 0)
        return;
    // At full size or enlarged, a screen pixel covers no more than one source pixel's width, so
    // averaging is left to reduced views.
    if (context.highQuality && context.step > kOne)
        DrawLayerBoxFiltered(context, layer);
    else
        DrawLayerNearest(context, layer);
}

// The start positions belong to the top left pixel of the picture part, and each screen pixel
// moves on by step. With the layer at 10, xStart at 8.0 and a step of 0.5, sx runs -2, -2, -1, -1,
// 0, so an object's first four pixels are skipped.
void BlockRenderer::DrawLayerNearest(const BlockContext& context, BV::Layer* layer)
{
    const PixMapARGB32& pixels = *layer->GetPixels(false);
    const int width = pixels.GetWidth();
    const int height = pixels.GetSize().y;
    const GRect rect = layer->GetRect();
    const signed char mixOp = layer->GetMixOp();
    const int transparency = layer->GetTransparency();
    // The background stretches its edge pixels over the rest; objects are drawn only over themselves.
    const bool background = context.picture && context.picture->GetLayer(0) == layer;
    const uint32_t* base = pixels.GetPixelPtr(0, 0);
    const GRect& part = context.picturePart;
    int64_t fy = context.yStart - (int64_t(rect.top) << 16);
    for (int y = part.top; y < part.bottom; ++y, fy += context.step)
    {
        int64_t sy = fy >> 16;
        if (background)
            sy = std::clamp<int64_t>(sy, 0, height - 1);
        else if (sy < 0 || sy >= height)
            continue;
        // The rows lie in memory without padding, so the width is also the row pitch.
        const uint32_t* source = base + size_t(sy) * size_t(width);
        uint32_t* row = Row(context, y);
        int64_t fx = context.xStart - (int64_t(rect.left) << 16);
        for (int x = part.left; x < part.right; ++x, fx += context.step)
        {
            int64_t sx = fx >> 16;
            if (background)
                sx = std::clamp<int64_t>(sx, 0, width - 1);
            else if (sx < 0 || sx >= width)
                continue;
            const uint32_t sample = source[sx];
            if ((sample >> 24) == 0)
                continue;
            row[x] = Blend(row[x], sample, mixOp, transparency);
        }
    }
}

// Each screen pixel becomes the weighted mean of the source pixels under it, the weight of a cell
// being its row share times its column share. Where either span is empty the block keeps what lies
// below the layer.
void BlockRenderer::DrawLayerBoxFiltered(const BlockContext& context, BV::Layer* layer)
{
    const PixMapARGB32& pixels = *layer->GetPixels(false);
    const int width = pixels.GetWidth();
    const int height = pixels.GetSize().y;
    const GRect rect = layer->GetRect();
    const signed char mixOp = layer->GetMixOp();
    const int transparency = layer->GetTransparency();
    const GRect& part = context.picturePart;
    const uint32_t* base = pixels.GetPixelPtr(0, 0);
    // The columns are the same for every row of the block.
    BoxSpan columnSpans[256];
    // The clamp keeps the index inside the table of spans, and the pixel loop below uses the same
    // limit.
    const int partWidth = std::min(part.GetWidth(), 256);
    int64_t fx = context.xStart - (int64_t(rect.left) << 16);
    for (int i = 0; i < partWidth; ++i, fx += context.step)
        columnSpans[i] = MakeSpan(fx, context.step, width);
    int64_t fy = context.yStart - (int64_t(rect.top) << 16);
    for (int y = part.top; y < part.bottom; ++y, fy += context.step)
    {
        // The spans cover every source pixel under the screen pixel, the layer's last row and column
        // included, with the share each one has.
        const BoxSpan rows = MakeSpan(fy, context.step, height);
        if (rows.count == 0)
            continue;
        uint32_t* row = Row(context, y);
        for (int x = part.left; x < part.left + partWidth; ++x)
        {
            const BoxSpan& columns = columnSpans[x - part.left];
            if (columns.count == 0)
                continue;
            uint64_t sum[4] = {};
            for (int j = 0; j < rows.count; ++j)
            {
                const uint32_t* source =
                    base + size_t(rows.first + j) * size_t(width) + size_t(columns.first);
                for (int i = 0; i < columns.count; ++i)
                {
                    const uint64_t weight = uint64_t(rows.weights[j]) * columns.weights[i];
                    const uint32_t p = source[i];
                    sum[0] += (p & 0xFF) * weight;
                    sum[1] += (p >> 8 & 0xFF) * weight;
                    sum[2] += (p >> 16 & 0xFF) * weight;
                    sum[3] += (p >> 24) * weight;
                }
            }
            // Fully transparent areas leave the block as it is.
            if (sum[3] == 0)
                continue;
            // The products of all row and column weights add up to the product of the two totals.
            // Four fully covered cells weigh 65536 each, and 512 * 512 is 262144, the same sum.
            const uint64_t total = uint64_t(rows.total) * columns.total;
            const uint32_t average = uint32_t(sum[3] / total) << 24 | uint32_t(sum[2] / total) << 16 |
                                     uint32_t(sum[1] / total) << 8 | uint32_t(sum[0] / total);
            row[x] = Blend(row[x], average, mixOp, transparency);
        }
    }
}

// The tables lie one after another, 256 bytes each for red, green and blue. The pass covers the
// whole block, not just the picture part, and must run once per composition, since a second run
// would map colours already mapped.
void BlockRenderer::ApplyMonitorGamma(const BlockContext& context)
{
    if (!m_gammaTables)
        return;
    const unsigned char* red = m_gammaTables;
    const unsigned char* green = m_gammaTables + 256;
    const unsigned char* blue = m_gammaTables + 512;
    for (int y = 0; y < m_blockHeight; ++y)
    {
        uint32_t* row = Row(context, y);
        for (int x = 0; x < m_blockWidth; ++x)
        {
            const uint32_t p = row[x];
            row[x] =
                uint32_t(red[p >> 16 & 0xFF]) << 16 | uint32_t(green[p >> 8 & 0xFF]) << 8 | blue[p & 0xFF];
        }
    }
}

// A selected pixel belongs to the outline if one of its four neighbours a step away is not
// selected. A step is one screen pixel, so the line stays equally thin at any zoom.
void BlockRenderer::DrawSelection(const BlockContext& context, bool draw, int phase)
{
    if (!draw || !context.picture || context.picturePart.IsEmpty())
        return;
    BV::Picture& picture = *context.picture;
    if (picture.GetCurrentObject() || !picture.HasSelection())
        return;
    const Selection* selection = picture.GetSelection();
    if (!selection)
        return;
    const int width = std::min(picture.GetWidth(), selection->GetWidth());
    const int height = std::min(picture.GetHeight(), selection->GetSize().y);
    const unsigned char* bits = selection->GetBits();
    // Rows are found by the selection's own width, even where the picture is narrower and limits
    // the test.
    const int stride = selection->GetWidth();
    const int64_t step = context.step;
    const auto selected = [&](int64_t fx, int64_t fy)
    {
        const int64_t sx = fx >> 16, sy = fy >> 16;
        // Outside counts as not selected, which closes the outline along the picture's border.
        if (sx < 0 || sy < 0 || sx >= width || sy >= height)
            return false;
        return bits[size_t(sy) * size_t(stride) + size_t(sx)] >= 1;
    };
    const GRect& part = context.picturePart;
    int64_t fy = std::max<int64_t>(0, context.yStart);
    for (int y = part.top; y < part.bottom; ++y, fy += step)
    {
        uint32_t* row = Row(context, y);
        const int wy = context.blockOrigin.y + y;
        int64_t fx = std::max<int64_t>(0, context.xStart);
        for (int x = part.left; x < part.right; ++x, fx += step)
        {
            if (!selected(fx, fy))
                continue;
            if (selected(fx - step, fy) && selected(fx + step, fy) && selected(fx, fy - step) &&
                selected(fx, fy + step))
                continue;
            const int wx = context.blockOrigin.x + x;
            // Bit 2 gives dashes of four pixels. Window coordinates let them run on across block
            // borders, and a changed phase shifts them: a sum of 5 is white at phase 0 and black
            // at phase 2.
            row[x] = (wx + wy - phase) & 4 ? 0x00FFFFFFu : 0x00000000u;
        }
    }
}

void BlockRenderer::DrawOverlays(const BlockContext& context)
{
    if (!context.overlayLists)
        return;
    for (OverlayObjectVector* list : *context.overlayLists)
    {
        if (!list)
            continue;
        for (OverlayObject* object : *list)
        {
            if (!object || !object->IsVisible())
                continue;
            // Clipped to the visible part rather than the picture part, so an overlay may also
            // reach beyond the picture.
            const GRect inBlock =
                (object->GetWindowRect() - context.blockOrigin).Intersect(context.visiblePart);
            if (!inBlock.IsEmpty())
                object->DrawInBlock(context);
        }
    }
}

// Offsets are 16.16 picture positions. With p = 100, an offset of 20.0 and a step of 0.5, the
// result is 80.0 / 0.5 = 160. The step must not be zero, and the division cuts towards zero.
GRect BlockRenderer::PictureToWindow(const BlockContext& context, const GRect& rect)
{
    const auto map = [&](int p, int64_t offset) { return int(((int64_t(p) << 16) - offset) / context.step); };
    return GRect(map(rect.left, context.xOffset), map(rect.top, context.yOffset),
                 map(rect.right, context.xOffset), map(rect.bottom, context.yOffset));
}
