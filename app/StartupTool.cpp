#include "StartupTool.h"

#include "ToolModeSrv.h"

namespace
{
// Tools that are lent (the pan tool) or picked by an effect's panel (the white balance), never
// selected as the tool to work with.
constexpr ToolModeId kPanTool = 2;
constexpr ToolModeId kWhiteBalanceTool = 200;
} // namespace

ToolModeId ChooseStartupTool(int stored, const ToolModeSrv* tools)
{
    if (stored <= 0 || stored > 0xFF)
        return kDefaultStartupTool;
    const auto id = static_cast<ToolModeId>(stored);
    if (id == kPanTool || id == kWhiteBalanceTool || !tools || !tools->GetMode(id))
        return kDefaultStartupTool;
    return id;
}
