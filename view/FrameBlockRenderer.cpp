/*
 * Builds one block of a picture window in the scratch map and, when a back buffer is given, stores
 * it there. RenderBlock works from the bottom up: outside colour, layers, shape rectangles, view
 * effects, then gamma. The copy to the back buffer follows, so what is kept there lacks the
 * selection outline and the overlays, which can be redrawn without composing the layers again.
 * With cacheOnly set, the work ends at that copy.
 */
#include "FrameBlockRenderer.h"

#include "Core.h"
#include "DVDLayoutBackgroundPicture.h"
#include "EffectFactory.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "ViewEffect.h"

#include <algorithm>
#include <memory>

namespace
{

constexpr EffectId kNegativeEffectId = 0;

} // namespace

FrameBlockRenderer::FrameBlockRenderer(bool drawForeground, int phase, PixMapARGB32* backBuffer,
                                       bool cacheOnly, uint32_t outsideColor, EffectFactory* effects)
    : m_drawForeground(drawForeground), m_phase(phase), m_backBuffer(backBuffer), m_cacheOnly(cacheOnly),
      m_outsideColor(outsideColor), m_effects(effects)
{
}

void FrameBlockRenderer::RenderBlock(const BlockContext& context)
{
    PixMapARGB32& scratch = *context.scratchMap;
    // The checkerboard covers the picture part (at most 256 wide): the outside colour goes around it.
    const GRect& part = context.picturePart;
    // Where this is false every row is filled completely, as the scratch map may still hold the
    // block rendered before.
    const bool checkered = !part.IsEmpty() && context.picture && part.GetWidth() <= 256;
    for (int y = 0; y < GetBlockHeight(); ++y)
    {
        uint32_t* row = scratch.GetPixelPtr(0, y);
        if (!checkered || y < part.top || y >= part.bottom)
            std::fill_n(row, GetBlockWidth(), m_outsideColor);
        else
        {
            std::fill_n(row, std::min(part.left, GetBlockWidth()), m_outsideColor);
            if (part.right < GetBlockWidth())
                std::fill_n(row + part.right, GetBlockWidth() - part.right, m_outsideColor);
        }
    }
    if (!context.picturePart.IsEmpty() && context.picture)
    {
        // Shift 3 gives checkerboard squares of 1 << 3 = 8 pixels.
        DrawLayers(context, 3);
        if (m_drawForeground && context.picture->GetKind() == DVDLayoutBackgroundPicture::Kind)
        {
            auto* dvd = static_cast<DVDLayoutBackgroundPicture*>(context.picture);
            DrawLayer(context, dvd->GetOverlay());
        }
        if (m_drawShapeRects && !context.picture->GetShapeRects().empty())
            DrawShapeRects(context);
        if (m_viewEffects && !m_viewEffects->empty())
            ApplyViewEffects(context);
    }
    ApplyMonitorGamma(context);
    if (m_backBuffer)
        m_backBuffer->CopyRect(scratch, context.visiblePart,
                               context.blockOrigin + context.visiblePart.GetTopLeft());
    if (m_cacheOnly)
        return;
    if (!context.picturePart.IsEmpty())
        DrawSelection(context, m_drawSelection, m_phase);
    // Drawn even where the block shows no picture, since overlays can reach outside it.
    DrawOverlays(context);
}

void FrameBlockRenderer::DrawShapeRects(const BlockContext& context)
{
    EffectFactory* factory = m_effects ? m_effects : Core::GetEffectSrv();
    if (!factory || !context.picture)
        return;
    // One negative effect serves every rectangle of the block.
    std::unique_ptr<Effect> negative;
    PixMapARGB32& scratch = *context.scratchMap;
    const GRect bounds = GRect::FromSize(scratch.GetSize());
    for (ShapeRectVector* list : context.picture->GetShapeRects())
    {
        if (!list)
            continue;
        for (ShapeRect* shape : *list)
        {
            if (!shape)
                continue;
            // second is a size, not a corner: point (10, 5) with second (2, 20) covers 10, 5 to
            // 12, 25.
            const GRect pictureRect(shape->point.x, shape->point.y, shape->point.x + shape->second.x,
                                    shape->point.y + shape->second.y);
            // Window coordinates less the block origin are scratch coordinates. A rectangle from
            // 250 to 260 in a block starting at 256 becomes -6 to 4 and is clipped to 0 to 4; the
            // neighbouring block inverts the rest.
            const GRect rect =
                (PictureToWindow(context, pictureRect) - context.blockOrigin).Intersect(bounds);
            if (rect.IsEmpty())
                continue;
            // Made at the first rectangle that meets the block, so other blocks create no effect.
            if (!negative)
                negative.reset(factory->CreateEffect(kNegativeEffectId, true, -1));
            if (!negative)
                return;
            negative->Apply(rect, scratch, scratch, nullptr);
        }
    }
}

void FrameBlockRenderer::ApplyViewEffects(const BlockContext& context)
{
    if (!m_viewEffects)
        return;
    PixMapARGB32& scratch = *context.scratchMap;
    const GRect bounds = GRect::FromSize(scratch.GetSize());
    // The effects work in place and in list order, each on the result of those before it.
    for (ViewEffect* effect : *m_viewEffects)
    {
        if (!effect)
            continue;
        const GRect rect =
            (PictureToWindow(context, effect->GetRect()) - context.blockOrigin).Intersect(bounds);
        if (!rect.IsEmpty())
            effect->Apply(rect, scratch);
    }
}
