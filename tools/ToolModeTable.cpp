#include "ToolModeTable.h"

#include "CropToolMode.h"
#include "PushToolMode.h"
#include "TextToolMode.h"
#include "ZoomToolMode.h"

namespace
{

// One line per tool mode, naming the factory of the mode's own class. An explicit table rather
// than registrars in each file: the linker drops object files of a static library that nothing
// references, and their registrars with them.
const ToolModeRegistration kToolModes[] = {
    {ZoomToolMode::kId, &ZoomToolMode::Create},
    {CropToolMode::kId, &CropToolMode::Create},
    {TextToolMode::kId, &TextToolMode::Create},
    {PushToolMode::kId, &PushToolMode::Create},
};

} // namespace

std::span<const ToolModeRegistration> GetToolModes()
{
    return kToolModes;
}
