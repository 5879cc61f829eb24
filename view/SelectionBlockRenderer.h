// Redraws of the selection outline and the overlays: the composed picture comes from the back buffer, so
// the layers are never composed again for them.
#pragma once
#include "BlockRenderer.h"

class PixMapARGB32;

class SelectionBlockRenderer : public BlockRenderer
{
  public:
    SelectionBlockRenderer(int phase, PixMapARGB32* backBuffer);

    void RenderBlock(const BlockContext& context) override;
    // The selection outline is drawn unless switched off.
    void SetDrawSelection(bool draw) { m_drawSelection = draw; }

  private:
    bool m_drawSelection = true;
    int m_phase;
    PixMapARGB32* m_backBuffer;
};
