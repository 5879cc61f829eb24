// A tool that answers its id and group and leaves every event to the base, for tests that need
// tools in the tool service without their work.
#pragma once
#include "ToolMode.h"

namespace testenv
{

class PlainToolMode : public ToolMode
{
  public:
    PlainToolMode(ToolModeId id, ToolGroup group) : m_id(id), m_group(group) {}
    ToolModeId GetToolModeId() const override { return m_id; }
    ToolGroup GetToolGroup() const override { return m_group; }
    GString GetToolName() const override { return GString(); }
    ToolParamsDlg* GetParamsDialog() const override { return nullptr; }

  private:
    ToolModeId m_id;
    ToolGroup m_group;
};

} // namespace testenv
