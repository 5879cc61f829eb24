// The block-wise rendering view of one picture: the picture windows, the object manager and the
// thumbnails compose the picture through it in square blocks. Every picture window owns the view
// of its picture; the object manager keeps one for its thumbnails.
#pragma once
#include "BlockContext.h"
#include "GPoint.h"
#include "GRect.h"
#include "ViewEffect.h"
#include "ViewRequest.h"

#include <cstdint>
#include <memory>
#include <vector>

class BlockRenderer;
class EffectFactory;
class PixMapARGB32;
class WorkerPool;

class PictureView
{
  public:
    // Blocks of 256 x 256 pixels and their scratch map; no back buffer yet. Throws GExNoMemory when the
    // scratch map cannot be made.
    PictureView();
    PictureView(const PictureView&) = delete;
    PictureView& operator=(const PictureView&) = delete;
    // The view effects stay with their owners.
    virtual ~PictureView();

    // Block sides are 1 << shift pixels.
    int GetBlockShift() const { return m_blockShift; }
    const GPoint& GetBlockSize() const { return m_blockSize; }

    // A new back buffer of the window's drawing-area size, contents undefined until the next full render;
    // false, and no back buffer, when it cannot be made.
    bool ResizeBackBuffer(const GPoint& size);
    // Moves the back buffer's contents as the window's contents move when scrolled by (dx, dy).
    bool ScrollBackBuffer(int dx, int dy);
    PixMapARGB32* GetBackBuffer() const { return m_backBuffer.get(); }

    void AddViewEffect(ViewEffect* effect);
    // False, nothing changed, when the effect is not in the list.
    bool RemoveViewEffect(ViewEffect* effect);
    const ViewEffectVector& GetViewEffects() const { return m_viewEffects; }

    // A picture window's content: the composed picture, kept in the back buffer, with the selection
    // outline and the overlays over it.
    void RenderFrame(const ViewRequest& request);
    // The selection outline and the overlays over the back buffer's picture.
    void RenderSelection(const ViewRequest& request);
    // The whole picture, or one layer, scaled to fit the thumbnail size.
    void RenderThumbnail(const ViewRequest& request);

    // Makes the shape rectangles' negative effect in frames; the Core's effect service when none is set.
    void SetEffectFactory(EffectFactory* factory) { m_effects = factory; }

    // The threads that compose a frame's blocks into the back buffer: the shared pool until one is set,
    // null for the calling thread alone. The result is the same pixels either way. With the shared
    // pool, a frame showing less picture than kSharedPoolWork pixels is composed on the calling thread.
    void SetWorkerPool(WorkerPool* pool);
    static constexpr int64_t kSharedPoolWork = 512 * 512;

    // The 16.16 sampling of a zoom and scroll offset, and the mapping of points and rectangles.
    struct Mapping
    {
        int64_t step = 0x10000;
        int64_t xOffset = 0;
        int64_t yOffset = 0;
    };
    static Mapping MakeMapping(double zoom, const GPoint& scrollOffset);
    // The picture pixel that a window pixel samples.
    static GPoint WindowToPicture(const Mapping& mapping, const GPoint& window);
    static GRect PictureToWindow(const Mapping& mapping, const GRect& picture);
    // The picture's rectangle in window coordinates.
    static GRect PictureExtent(const GPoint& pictureSize, double zoom, const GPoint& scrollOffset);

  private:
    struct BlockParams
    {
        BV::Picture* picture = nullptr;
        GCanvas* canvas = nullptr;
        PixMapARGB32* destinationMap = nullptr;
        OverlayObjectVectors* overlayLists = nullptr;
        bool highQuality = false;
        double zoom = 1.0;
        GPoint scrollOffset;
        int layerSelector = -1;
        GRect target;
        GPoint destinationOffset;
        GPoint sizeLimit;
    };
    // The context of the block at (x, y); false when no part of it is in the target.
    static bool MakeBlockContext(const BlockParams& params, const Mapping& mapping, const GPoint& blockSize,
                                 int x, int y, BlockContext& context);
    void RenderBlocks(const BlockParams& params, BlockRenderer& renderer);
    // Composes the frame's blocks into the back buffer on the worker pool; false, nothing drawn, when
    // this frame must be rendered on the calling thread.
    bool ComposeInParallel(const BlockParams& params, BlockRenderer& composer);
    void PrepareRenderer(BlockRenderer& renderer) const;

    int m_blockShift;
    GPoint m_blockSize;
    std::unique_ptr<PixMapARGB32> m_scratch;
    std::unique_ptr<PixMapARGB32> m_backBuffer;
    ViewEffectVector m_viewEffects;
    EffectFactory* m_effects = nullptr;
    WorkerPool* m_pool = nullptr;
    bool m_poolSet = false;
    // The scratch maps of the pool's threads but the caller's, made on the first parallel frame.
    std::vector<std::unique_ptr<PixMapARGB32>> m_workerScratch;
};
