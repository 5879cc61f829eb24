// The warp form as the editing core uses it: the strokes the user drew in it are rendered into
// the layer it warps. The warp dialog fills it in.
#pragma once

class WarpForm
{
  public:
    WarpForm() = default;
    WarpForm(const WarpForm&) = delete;
    WarpForm& operator=(const WarpForm&) = delete;
    virtual ~WarpForm() = default;

    // Renders the warped picture and copies it into the layer being warped; false when there are
    // no strokes or no memory (the layer is then unchanged).
    virtual bool ApplyWarp() = 0;
};
