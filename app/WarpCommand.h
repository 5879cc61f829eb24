// The main window's "Liquid color" command: the warp dialog on the active picture's current layer,
// run modally; OK files the warped layer as one undoable step.
#pragma once

class TMainForm;

class WarpCommand
{
  public:
    // Nothing without an active picture, or when the dialog cannot be set up (no memory for the
    // engine's blocks): the dialog is then not shown. True when the layer was warped.
    static bool Run(TMainForm& form);
};
