// The blocks of a picture window: outside colour, checkerboard, layers, foreground, shape rectangles,
// view effects and monitor gamma, kept in the back buffer, then the selection outline and the overlays.
#pragma once
#include "BlockRenderer.h"

class EffectFactory;
class PixMapARGB32;
class ViewEffectVector;

class FrameBlockRenderer : public BlockRenderer
{
  public:
    // outsideColor is the packed pixel shown around the picture; the factory makes the negative effect
    // of the shape rectangles (the Core's effect service when null).
    FrameBlockRenderer(bool drawForeground, int phase, PixMapARGB32* backBuffer, bool cacheOnly,
                       uint32_t outsideColor, EffectFactory* effects = nullptr);

    // The view's effects, laid over the picture part of every block; none by default.
    void SetViewEffects(const ViewEffectVector* effects) { m_viewEffects = effects; }
    // The selection outline is drawn unless switched off.
    void SetDrawSelection(bool draw) { m_drawSelection = draw; }

    void RenderBlock(const BlockContext& context) override;

    // The text objects' caret and selection areas, shown inverted.
    void DrawShapeRects(const BlockContext& context);
    void ApplyViewEffects(const BlockContext& context);

  private:
    bool m_drawForeground;
    bool m_drawShapeRects = true;
    bool m_drawSelection = true;
    int m_phase;
    PixMapARGB32* m_backBuffer;
    bool m_cacheOnly;
    uint32_t m_outsideColor;
    EffectFactory* m_effects;
    const ViewEffectVector* m_viewEffects = nullptr;
};
