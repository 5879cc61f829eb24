// The brush editor as the editing core keeps it: made once through the host after the main window
// (CoreHost::createBrushDialog), kept until exit, and shown the current tool's brush whenever the
// tool or its brush changes. The brush editor of the tool panels fills it in.
#pragma once

class LayerBrush;

class BrushDialog
{
  public:
    BrushDialog() = default;
    BrushDialog(const BrushDialog&) = delete;
    BrushDialog& operator=(const BrushDialog&) = delete;
    virtual ~BrushDialog() = default;

    // The brush to edit (not owned: the current tool's); none shows that the tool has no brush.
    virtual void SetBrush(LayerBrush* brush) = 0;
};
