/*
 * Renders a picture window, its selection redraws and thumbnails by cutting the target area into
 * blocks and handing each to a BlockRenderer. A request becomes BlockParams, MakeMapping turns
 * zoom and scroll into 16.16 fixed point, MakeBlockContext works out what a block samples, and the
 * renderer fills a scratch map that is then copied out. RenderFrame first tries to compose on
 * several threads into the back buffer and falls back to the calling thread. Selection redraws
 * start from that buffer, so a frame must have filled the areas they touch after a resize or
 * scroll.
 */
#include "PictureView.h"

#include "FrameBlockRenderer.h"
#include "GCanvas.h"
#include "MonitorGammaTable.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "SelectionBlockRenderer.h"
#include "SkinColors.h"
#include "ThumbnailBlockRenderer.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// The shift and the size must describe the same block, 1 << 8 = 256 pixels a side. The scratch map
// is made from m_blockSize, which must therefore be declared before m_scratch: members are
// initialised in declaration order.
PictureView::PictureView()
    : m_blockShift(8), m_blockSize(1 << 8, 1 << 8), m_scratch(std::make_unique<PixMapARGB32>(m_blockSize))
{
}

PictureView::~PictureView() = default;

// The old buffer is released before the new one is allocated, so the two never take memory
// together, and its pixels are not carried over. After a false result there is no buffer:
// ComposeInParallel then declines, and frames are composed on the calling thread without being
// kept.
bool PictureView::ResizeBackBuffer(const GPoint& size)
{
    m_backBuffer.reset();
    if (size.x <= 0 || size.y <= 0)
        return false;
    try
    {
        m_backBuffer = std::make_unique<PixMapARGB32>(size);
    }
    catch (...)
    {
        return false;
    }
    return true;
}

bool PictureView::ScrollBackBuffer(int dx, int dy)
{
    if (!m_backBuffer)
        return true;
    const GPoint size = m_backBuffer->GetSize();
    // A shift of the whole buffer or more keeps nothing: the window renders all of it anew.
    if (std::abs(int64_t(dx)) >= size.x || std::abs(int64_t(dy)) >= size.y)
        return true;
    // With dx = 5 the source starts at 0 and lands at 5; with dx = -5 it starts at 5 and lands at
    // 0. Either way it is 5 pixels narrower than the buffer. The strip left uncovered keeps its
    // old pixels until it is rendered.
    const GRect source = GRect::FromPosAndSize(GPoint(std::max(-dx, 0), std::max(-dy, 0)),
                                               GPoint(size.x - std::abs(dx), size.y - std::abs(dy)));
    m_backBuffer->CopyRect(*m_backBuffer, source, GPoint(std::max(dx, 0), std::max(dy, 0)));
    return true;
}

// A null pool is a choice too: it keeps frames on the calling thread. The shared pool is used only
// as long as this was not called.
void PictureView::SetWorkerPool(WorkerPool* pool)
{
    m_pool = pool;
    m_poolSet = true;
}

// While the list holds an effect, ComposeInParallel declines and the whole frame is composed on
// the calling thread.
void PictureView::AddViewEffect(ViewEffect* effect)
{
    m_viewEffects.push_back(effect);
}

// Takes out the first match only, so an effect added twice needs two removals.
bool PictureView::RemoveViewEffect(ViewEffect* effect)
{
    const auto it = std::find(m_viewEffects.begin(), m_viewEffects.end(), effect);
    if (it == m_viewEffects.end())
        return false;
    m_viewEffects.erase(it);
    return true;
}

PictureView::Mapping PictureView::MakeMapping(double zoom, const GPoint& scrollOffset)
{
    Mapping mapping;
    // Written this way round, the test also catches a NaN zoom, which zoom <= 0 would let through.
    if (!(zoom > 0))
        return mapping;
    // The step is the picture distance between two window pixels in 1/65536 of a picture pixel:
    // zoom 2 gives 32768, zoom 0.5 gives 131072. For an enormous zoom the quotient would truncate
    // to 0, and PictureToWindow divides by the step, hence the minimum of 1.
    mapping.step = std::max<int64_t>(1, int64_t(65536.0 / zoom));
    mapping.xOffset = int64_t(scrollOffset.x * 65536.0 / zoom);
    mapping.yOffset = int64_t(scrollOffset.y * 65536.0 / zoom);
    return mapping;
}

// At zoom 2 with scroll 10 the offset is 327680. Window x 3 gives 3 * 32768 + 327680 = 425984, and
// the shift leaves picture column 6. The shift rounds down, so points left of the picture give
// negative columns, not 0.
GPoint PictureView::WindowToPicture(const Mapping& mapping, const GPoint& window)
{
    return GPoint(int((window.x * mapping.step + mapping.xOffset) >> 16),
                  int((window.y * mapping.step + mapping.yOffset) >> 16));
}

// With zoom 2 and scroll 10, picture edge 6 gives (393216 - 327680) / 32768 = 2. The division
// truncates toward zero, unlike the shift in WindowToPicture.
GRect PictureView::PictureToWindow(const Mapping& mapping, const GRect& picture)
{
    const auto map = [&](int p, int64_t offset) { return int(((int64_t(p) << 16) - offset) / mapping.step); };
    return GRect(map(picture.left, mapping.xOffset), map(picture.top, mapping.yOffset),
                 map(picture.right, mapping.xOffset), map(picture.bottom, mapping.yOffset));
}

// The far edges are truncated after the scroll is taken off: 101 pixels at zoom 0.5 without scroll
// end at 50.
GRect PictureView::PictureExtent(const GPoint& pictureSize, double zoom, const GPoint& scrollOffset)
{
    return GRect(-scrollOffset.x, -scrollOffset.y, int(std::trunc(pictureSize.x * zoom - scrollOffset.x)),
                 int(std::trunc(pictureSize.y * zoom - scrollOffset.y)));
}

// Each renderer has to pass through here before it gets blocks; otherwise it keeps its default
// geometry and shows them without gamma.
void PictureView::PrepareRenderer(BlockRenderer& renderer) const
{
    renderer.SetBlockGeometry(m_blockShift, m_blockSize.x, m_blockSize.y);
    renderer.SetMonitorGamma(IsMonitorGammaEnabled() ? MonitorGammaTable.data() : nullptr);
}

void PictureView::RenderFrame(const ViewRequest& request)
{
    BlockParams params;
    params.picture = request.picture;
    params.canvas = request.canvas;
    params.overlayLists = request.overlayLists;
    params.highQuality = request.highQuality;
    params.zoom = request.zoom;
    params.scrollOffset = request.scrollOffset;
    params.target = request.clipRect.Intersect(GRect::FromSize(request.clientSize));
    const uint32_t outsideColor = g_skinColors[kPicFrameOutsideColor].GetARGB();
    // cacheOnly is true here, so RenderBlock stops after the copy to the back buffer and never
    // reaches the overlays on a worker thread.
    FrameBlockRenderer composer(request.drawForeground, request.animationPhase, m_backBuffer.get(), true,
                                outsideColor, m_effects);
    composer.SetViewEffects(&m_viewEffects);
    composer.SetDrawSelection(request.drawSelection);
    PrepareRenderer(composer);
    if (ComposeInParallel(params, composer))
    {
        // The selection outline and the overlays go over the composed blocks on this thread, as the
        // selection redraws do: the tools' overlays are not made for other threads.
        if (request.canvas)
        {
            SelectionBlockRenderer finisher(request.animationPhase, m_backBuffer.get());
            finisher.SetDrawSelection(request.drawSelection);
            PrepareRenderer(finisher);
            RenderBlocks(params, finisher);
        }
        return;
    }
    // A declined parallel attempt has rendered no block, so this pass does the whole frame.
    // Without a canvas only the back buffer is filled.
    FrameBlockRenderer renderer(request.drawForeground, request.animationPhase, m_backBuffer.get(),
                                request.canvas == nullptr, outsideColor, m_effects);
    renderer.SetViewEffects(&m_viewEffects);
    renderer.SetDrawSelection(request.drawSelection);
    PrepareRenderer(renderer);
    RenderBlocks(params, renderer);
}

void PictureView::RenderSelection(const ViewRequest& request)
{
    if (request.clipRect.IsEmpty())
        return;
    BlockParams params;
    params.picture = request.picture;
    params.canvas = request.canvas;
    params.destinationMap = request.destinationMap;
    params.overlayLists = request.overlayLists;
    params.zoom = request.zoom;
    params.scrollOffset = request.scrollOffset;
    params.target = request.clipRect.Intersect(GRect::FromSize(request.clientSize));
    SelectionBlockRenderer renderer(request.animationPhase, m_backBuffer.get());
    renderer.SetDrawSelection(request.drawSelection);
    PrepareRenderer(renderer);
    RenderBlocks(params, renderer);
}

void PictureView::RenderThumbnail(const ViewRequest& request)
{
    if (!request.picture)
        return;
    const GPoint size = request.picture->GetSize();
    if (size.x <= 0 || size.y <= 0 || request.thumbnailSize.x <= 0 || request.thumbnailSize.y <= 0)
        return;
    BlockParams params;
    params.picture = request.picture;
    params.canvas = request.canvas;
    params.destinationMap = request.destinationMap;
    // The smaller ratio lets the whole picture fit: 400 x 200 in 100 x 100 gives min(0.25, 0.5) =
    // 0.25, an image of 100 x 50.
    params.zoom =
        std::min(double(request.thumbnailSize.x) / size.x, double(request.thumbnailSize.y) / size.y);
    params.layerSelector = request.layerSelector;
    const GRect& clip = request.clipRect;
    const GPoint& origin = request.destinationOrigin;
    // The clip is in destination coordinates, the blocks count from the thumbnail's corner: with
    // the origin at 20, a clip of 10 to 60 becomes 0 to 40. destinationOffset adds the origin back
    // when a block is copied out.
    params.target = GRect(std::max(0, clip.left - origin.x), std::max(0, clip.top - origin.y),
                          std::max(0, clip.right - origin.x), std::max(0, clip.bottom - origin.y));
    params.destinationOffset = origin;
    // Where the scaled picture ends short of the thumbnail size (a size rounded to the picture's
    // shape) the blocks hold nothing: the caller's pixels stay there.
    const GRect extent = PictureExtent(size, params.zoom, GPoint(0, 0));
    // At least 1, because RenderBlocks takes 0 as no limit. A picture of 1000 x 2 in 100 x 100 has
    // a scaled height of 0.2, which truncates to 0 but still gets one row.
    params.sizeLimit = GPoint(std::min(request.thumbnailSize.x, std::max(1, extent.right)),
                              std::min(request.thumbnailSize.y, std::max(1, extent.bottom)));
    ThumbnailBlockRenderer renderer;
    PrepareRenderer(renderer);
    RenderBlocks(params, renderer);
}

// Callers must have checked the picture, which is dereferenced here, and the zoom. They also set
// scratchMap themselves, as it depends on the thread. In the result, pictureExtent and blockOrigin
// are window coordinates, while picturePart and visiblePart are relative to the block.
bool PictureView::MakeBlockContext(const BlockParams& params, const Mapping& mapping, const GPoint& blockSize,
                                   int x, int y, BlockContext& context)
{
    const GRect visible = GRect(x, y, x + blockSize.x, y + blockSize.y).Intersect(params.target);
    if (visible.IsEmpty())
        return false;
    context.picture = params.picture;
    context.layerSelector = params.layerSelector;
    context.overlayLists = params.overlayLists;
    context.highQuality = params.highQuality;
    context.pictureExtent = PictureExtent(params.picture->GetSize(), params.zoom, params.scrollOffset);
    context.step = mapping.step;
    context.xOffset = mapping.xOffset;
    context.yOffset = mapping.yOffset;
    const GPoint origin(x, y);
    context.blockOrigin = origin;
    GRect part = visible.Intersect(context.pictureExtent);
    part = part.IsEmpty() ? GRect() : part - origin;
    context.picturePart = part;
    context.visiblePart = visible - origin;
    const auto sample = [&](int window, int64_t offset) { return window * mapping.step + offset; };
    const int64_t left = sample(x + part.left, mapping.xOffset);
    const int64_t top = sample(y + part.top, mapping.yOffset);
    GRect source(int(left >> 16), int(top >> 16), int(sample(x + part.right, mapping.xOffset) >> 16),
                 int(sample(y + part.bottom, mapping.yOffset) >> 16));
    // A part narrower than one picture pixel still samples that pixel.
    if (source.right == source.left)
        ++source.right;
    if (source.bottom == source.top)
        ++source.bottom;
    context.sourceRect = source;
    // The starts keep the fraction that sourceRect drops: at zoom 2 and scroll 3, window column 0
    // starts at 98304, or 1.5 picture pixels, while sourceRect.left is 1.
    context.xStart = left;
    context.yStart = top;
    return true;
}

// Each false is returned before a block is rendered, so the caller can still do the frame itself.
// True means that the blocks of the target are in the back buffer.
bool PictureView::ComposeInParallel(const BlockParams& params, BlockRenderer& composer)
{
    const GRect& target = params.target;
    if ((m_poolSet && !m_pool) || !m_backBuffer || !params.picture || !(params.zoom > 0) ||
        target.IsEmpty() || target.right <= target.left || target.bottom <= target.top)
        return false;
    // The selection outline and the overlays are drawn afterwards from the back buffer: it must hold all
    // of the target.
    if (!GRect::FromSize(m_backBuffer->GetSize()).Contains(target))
        return false;
    // Shape rectangles and view effects run effects, which are not made for other threads.
    if (!m_viewEffects.empty() || !params.picture->GetShapeRects().empty())
        return false;
    const Mapping mapping = MakeMapping(params.zoom, params.scrollOffset);
    std::vector<BlockContext> blocks;
    for (int y = target.top; y < target.bottom; y += m_blockSize.y)
        for (int x = target.left; x < target.right; x += m_blockSize.x)
        {
            BlockContext context;
            if (MakeBlockContext(params, mapping, m_blockSize, x, y, context))
                blocks.push_back(context);
        }
    // The blocks with the most picture first, so that no thread is left with a big one at the end.
    const auto work = [](const BlockContext& block)
    { return int64_t(block.picturePart.GetWidth()) * block.picturePart.GetHeight(); };
    std::stable_sort(blocks.begin(), blocks.end(),
                     [&](const BlockContext& a, const BlockContext& b) { return work(a) > work(b); });
    // A little picture (the first frame of a small photo) is composed sooner here than the shared
    // pool's threads are started: they are started by the first frame that needs them.
    if (!m_poolSet)
    {
        int64_t total = 0;
        for (const BlockContext& block : blocks)
            total += work(block);
        if (total < kSharedPoolWork)
            return false;
    }
    WorkerPool* pool = m_poolSet ? m_pool : &WorkerPool::Shared();
    if (pool->GetThreadCount() < 2)
        return false;
    try
    {
        // Worker 0 composes in m_scratch, so a pool of 4 threads needs 3 more maps. They are kept
        // for later frames.
        while (m_workerScratch.size() + 1 < pool->GetThreadCount())
            m_workerScratch.push_back(std::make_unique<PixMapARGB32>(m_blockSize));
    }
    catch (...)
    {
        return false;
    }
    // Blocks write disjoint parts of the back buffer, each thread composing in its own scratch map; the
    // picture is only read, and this thread waits until all are done.
    pool->Run(blocks.size(),
              [&](size_t index, unsigned worker)
              {
                  // The copy gives each task its own scratchMap. The composer is shared by the
                  // threads, so its RenderBlock must not store anything about a block in members.
                  BlockContext context = blocks[index];
                  context.scratchMap = worker == 0 ? m_scratch.get() : m_workerScratch[worker - 1].get();
                  composer.RenderBlock(context);
              });
    return true;
}

void PictureView::RenderBlocks(const BlockParams& params, BlockRenderer& renderer)
{
    const GRect& target = params.target;
    if (target.IsEmpty() || target.right <= target.left || target.bottom <= target.top || !params.picture ||
        !(params.zoom > 0))
        return;
    const Mapping mapping = MakeMapping(params.zoom, params.scrollOffset);
    const int blockWidth = m_blockSize.x;
    const int blockHeight = m_blockSize.y;
    // Blocks start at the target's corner, not on a fixed grid.
    for (int y = target.top; y < target.bottom; y += blockHeight)
    {
        for (int x = target.left; x < target.right; x += blockWidth)
        {
            BlockContext context;
            if (MakeBlockContext(params, mapping, m_blockSize, x, y, context))
            {
                // One scratch map serves block after block, so its pixels must be copied out below
                // before the next block is rendered.
                context.scratchMap = m_scratch.get();
                renderer.RenderBlock(context);
            }
            if (!params.canvas && !params.destinationMap)
                continue;
            // The last blocks are cut at the target's edge: a width of 600 gives 256, 256 and 88.
            // Past sizeLimit the remainder becomes zero or negative and the block is not copied.
            int w = std::min(blockWidth, target.right - x);
            int h = std::min(blockHeight, target.bottom - y);
            if (params.sizeLimit.x > 0)
                w = std::min(w, params.sizeLimit.x - x);
            if (params.sizeLimit.y > 0)
                h = std::min(h, params.sizeLimit.y - y);
            if (w <= 0 || h <= 0)
                continue;
            const GPoint to(x + params.destinationOffset.x, y + params.destinationOffset.y);
            // A destination map takes precedence over a canvas. Both copies keep the size, w by h,
            // so nothing is scaled here.
            if (params.destinationMap)
                params.destinationMap->CopyRect(*m_scratch, GRect(0, 0, w, h), to);
            else
                params.canvas->StretchDib(GRect::FromPosAndSize(to, GPoint(w, h)), GRect(0, 0, w, h),
                                          m_scratch->GetBits(), m_blockSize);
        }
    }
}
