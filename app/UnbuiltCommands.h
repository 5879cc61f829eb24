// The main window's commands whose feature is still to come. Their menu items, tool-bar buttons
// and popup items show disabled whatever the sessions allow, so that nothing the window offers
// does nothing; the work that builds a command takes its line out of the table in
// UnbuiltCommands.cpp, and the command's controls follow the sessions from then on.
//
// A command is named by the control that gives it: a menu item by its component name (a tool-bar
// popup item that runs the same command goes by the menu item's name), a tool-bar button by its
// member name, a popup item of its own by its button and image ("FxButton/IconWarp"), a tool by
// "Tool" and its id ("Tool10").
#pragma once
#include "ToolModeId.h"

#include <span>
#include <string>
#include <string_view>

class UnbuiltCommands
{
  public:
    // True while the command of that name is still to come.
    static bool Contains(std::string_view command);
    // Every command still to come.
    static std::span<const std::string_view> GetAll();
    // The name of the command that makes the tool current.
    static std::string ToolCommand(ToolModeId tool);
    // The name of a popup item of its own.
    static std::string PopupItemCommand(std::string_view button, std::string_view image);

    // While one lives every command counts as built: for tests of the rules the sessions give,
    // as they hold once every command is there.
    class AllBuiltScope
    {
      public:
        AllBuiltScope();
        ~AllBuiltScope();
        AllBuiltScope(const AllBuiltScope&) = delete;
        AllBuiltScope& operator=(const AllBuiltScope&) = delete;
    };
};
