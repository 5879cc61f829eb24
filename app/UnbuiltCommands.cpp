#include "UnbuiltCommands.h"

#include <algorithm>
#include <iterator>

namespace
{

// One line per command still to come, grouped by the feature that will bring it.
constexpr std::string_view kUnbuilt[] = {
    // The white balance effect.
    "OneClickButton/IconWhiteBalance",
    // The task assistant's pages still to come: panorama, picture title and warp.
    "Tutor0201MI",
    "Tutor0205MI",
    "Tutor0301MI",
};

int s_allBuiltScopes = 0;

} // namespace

bool UnbuiltCommands::Contains(std::string_view command)
{
    if (s_allBuiltScopes > 0)
        return false;
    return std::find(std::begin(kUnbuilt), std::end(kUnbuilt), command) != std::end(kUnbuilt);
}

std::span<const std::string_view> UnbuiltCommands::GetAll()
{
    return kUnbuilt;
}

std::string UnbuiltCommands::ToolCommand(ToolModeId tool)
{
    return "Tool" + std::to_string(tool);
}

std::string UnbuiltCommands::PopupItemCommand(std::string_view button, std::string_view image)
{
    std::string name(button);
    name += '/';
    name += image;
    return name;
}

UnbuiltCommands::AllBuiltScope::AllBuiltScope()
{
    ++s_allBuiltScopes;
}

UnbuiltCommands::AllBuiltScope::~AllBuiltScope()
{
    --s_allBuiltScopes;
}
