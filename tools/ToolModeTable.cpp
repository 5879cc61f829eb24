#include "ToolModeTable.h"

#include "CropToolMode.h"
#include "TextToolMode.h"

namespace
{

// One line per tool mode, naming the factory of the mode's own class. An explicit table rather
// than registrars in each file: the linker drops object files of a static library that nothing
// references, and their registrars with them.
const ToolModeRegistration kToolModes[] = {
    {CropToolMode::kId, &CropToolMode::Create},
    {TextToolMode::kId, &TextToolMode::Create},
};

} // namespace

std::span<const ToolModeRegistration> GetToolModes()
{
    return kToolModes;
}
