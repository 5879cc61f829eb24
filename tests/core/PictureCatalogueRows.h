// The rows of the catalogue test: one command of the picture each, run on the scene of the test
// (a 64 x 48 picture with two objects, the first deformed, and a soft rectangular selection; the
// background is the current layer). Every row must change the picture and be undoable.
#pragma once
#include "Picture.h"

#include <functional>
#include <string>
#include <vector>

namespace catalogue
{

struct CommandRow
{
    std::string name;
    std::function<bool(BV::Picture& picture)> run;
    // Optional: prepares the scene for this command (an effect attached, an object chosen) before
    // the picture is first snapshotted.
    std::function<void(BV::Picture& picture)> setup = nullptr;
};

std::vector<CommandRow> SelectionCommandRows();
std::vector<CommandRow> PictureCommandRows();
std::vector<CommandRow> LayerCommandRows();

} // namespace catalogue
