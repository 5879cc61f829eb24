// The warp form as the editing core and the task assistant use it: initialised on a layer's pixel
// map, fitted, docked without its dialog buttons, and at the end rendered into that map. The warp
// dialog fills it in; the core's host makes one (CoreHost::createWarpForm) and docks it.
#pragma once

class GProgressListener;
class PixMapARGB32;

class WarpForm
{
  public:
    WarpForm() = default;
    WarpForm(const WarpForm&) = delete;
    WarpForm& operator=(const WarpForm&) = delete;
    virtual ~WarpForm() = default;

    // Takes the map to warp (not owned; it changes only in ApplyWarp) and the listener of the
    // final rendering (none: the form's own). False when the engine's blocks or the preview cannot
    // be had; the form is then not to be shown.
    virtual bool InitWarp(PixMapARGB32* source, GProgressListener* listener) = 0;
    // Hides OK and Cancel and the caption buttons, for docking into the main window.
    virtual void HideDialogButtons() = 0;
    // The whole picture in the preview.
    virtual void FitView() = 0;
    // Renders the warped picture and copies it into the layer being warped; false when there are
    // no strokes or no memory (the layer is then unchanged).
    virtual bool ApplyWarp() = 0;
};
