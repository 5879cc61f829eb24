// The blocks of thumbnails: small checker squares and the layers, nothing around the picture.
#pragma once
#include "BlockRenderer.h"

class ThumbnailBlockRenderer : public BlockRenderer
{
  public:
    void RenderBlock(const BlockContext& context) override;
};
