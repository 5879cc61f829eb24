/*
 * Composes the layers first, then applies gamma if the block holds picture.
 */
#include "ThumbnailBlockRenderer.h"

void ThumbnailBlockRenderer::RenderBlock(const BlockContext& context)
{
    DrawLayers(context, 2);
    if (!context.picturePart.IsEmpty())
        ApplyMonitorGamma(context);
}
