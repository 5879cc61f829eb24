// The painting effect's render: paper, brush strokes over a grid of cells, then the paper texture.
#include "FxCanvoria.h"

// Placeholder until the stroke painter is built (this branch only).
int FxCanvoria::Render(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*)
{
    return kEffectDone;
}
