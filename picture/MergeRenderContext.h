// The view through which rows of a merge are rendered: the merge itself at (0, 0) and zoom 0,
// the merge dialog's preview at its scroll position and zoom step.
#pragma once
#include <cstdint>

struct MergeRenderContext
{
    // At least as many 32-bit pixels as the longest row rendered.
    uint32_t* scratchRow = nullptr;
    // The view position in view coordinates.
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    // 0: one view pixel per picture pixel; n > 0: 2n view pixels per picture pixel; n < 0: one
    // view pixel per -2n picture pixels.
    int32_t zoom = 0;
    int32_t reserved = 0;
};
