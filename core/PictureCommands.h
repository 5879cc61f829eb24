// The one entry point of every undoable change that the menus, tools, panels and the task
// assistant make to a picture: each command makes the matching action with its parameters and
// runs it through the picture's undo history, returning whether it was done. The commands live
// here, beside the actions, because the picture model below knows no concrete action.
#pragma once
#include "GPoint.h"
#include "GRect.h"

namespace BV
{
class Picture;
}

class PictureCommands
{
  public:
    // ---- The selection

    // ---- The whole picture, its layer list, merging, cutting and filling

    // ---- Objects and their effects
};
