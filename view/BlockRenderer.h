// Composes one block of a picture view in the view's scratch map. The drawing operations here are shared
// by the renderers of picture windows, of selection redraws and of thumbnails, which differ in RenderBlock.
#pragma once
#include "BlockContext.h"

#include <cstdint>

namespace BV
{
class Layer;
}

class BlockRenderer
{
  public:
    BlockRenderer() = default;
    BlockRenderer(const BlockRenderer&) = delete;
    BlockRenderer& operator=(const BlockRenderer&) = delete;
    virtual ~BlockRenderer() = default;

    virtual void RenderBlock(const BlockContext& context) = 0;

    // The view's block geometry, copied before rendering.
    void SetBlockGeometry(int shift, int width, int height);
    int GetBlockShift() const { return m_blockShift; }
    int GetBlockWidth() const { return m_blockWidth; }
    int GetBlockHeight() const { return m_blockHeight; }

    // The three 256-entry curves (red, green, blue) through which blocks are shown; null: gamma off.
    void SetMonitorGamma(const unsigned char* tables) { m_gammaTables = tables; }
    const unsigned char* GetMonitorGamma() const { return m_gammaTables; }

    // The checkerboard under the picture part (squares of 1 << checkerShift pixels fixed to the picture's
    // corner), then the layers the context's selector names.
    void DrawLayers(const BlockContext& context, int checkerShift);
    // One layer over the picture part: nearest sampling, or a box filter when high quality is asked
    // for below zoom 1.
    void DrawLayer(const BlockContext& context, BV::Layer* layer);
    // The whole block through the gamma curves; alpha bytes become 0.
    void ApplyMonitorGamma(const BlockContext& context);
    // The marching-ants outline of the picture's selection.
    void DrawSelection(const BlockContext& context, bool draw, int phase);
    // The tools' visible overlay objects that meet the visible part.
    void DrawOverlays(const BlockContext& context);

    // The box filter runs on AVX2 where the processor has it, else on SSE2, with the same results; false
    // keeps it to SSE2 (to compare the two). Set it while nothing renders.
    static void AllowAvx2(bool allow);

    // A picture rectangle in window coordinates with the context's sampling.
    static GRect PictureToWindow(const BlockContext& context, const GRect& rect);

  private:
    // covered as for the box filter below; with opaque given, nothing is drawn, but the pixels whose
    // samples are opaque are marked there (rows of 256).
    void DrawLayerNearest(const BlockContext& context, BV::Layer* layer, const uint8_t* covered = nullptr,
                          uint8_t* opaque = nullptr);
    // Whether DrawLayer would draw anything of the layer.
    static bool HasPixelsInBlock(const BlockContext& context, BV::Layer* layer);
    // The box filter over the picture part. covered (a byte per block pixel, rows of 256) marks the pixels
    // that a layer above decides alone: they are neither read nor drawn. With kept given, the averages are
    // stored there (rows of 256) instead of drawn, drawn flagging those that would be.
    void DrawLayerBoxFiltered(const BlockContext& context, BV::Layer* layer, const uint8_t* covered = nullptr,
                              uint32_t* kept = nullptr, uint8_t* drawn = nullptr);

    int m_blockShift = 8;
    int m_blockWidth = 256;
    int m_blockHeight = 256;
    const unsigned char* m_gammaTables = nullptr;
};
