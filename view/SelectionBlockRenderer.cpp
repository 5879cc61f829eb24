/*
 * Rebuilds a block from the back buffer's picture, then draws the outline and overlays over it.
 */
#include "SelectionBlockRenderer.h"

#include "PixMapARGB32.h"

SelectionBlockRenderer::SelectionBlockRenderer(int phase, PixMapARGB32* backBuffer)
    : m_phase(phase), m_backBuffer(backBuffer)
{
}

void SelectionBlockRenderer::RenderBlock(const BlockContext& context)
{
    // The visible part is block-relative: with block origin (256, 0), its corner (10, 5) reads
    // buffer pixel (266, 5).
    if (m_backBuffer)
        context.scratchMap->CopyRect(*m_backBuffer, context.visiblePart + context.blockOrigin,
                                     context.visiblePart.GetTopLeft());
    if (!context.picturePart.IsEmpty())
        DrawSelection(context, m_drawSelection, m_phase);
    DrawOverlays(context);
}
