// The tool service's tools by id, in ascending order; it owns them and deletes them in that order.
#pragma once
#include "GMap.h"
#include "ToolModeId.h"

class ToolMode;

class ToolModeMap : public GPtrOwnerMap<ToolModeId, ToolMode*>
{
  public:
    ToolModeMap();
    ToolModeMap(const ToolModeMap&) = delete;
    ToolModeMap& operator=(const ToolModeMap&) = delete;
    ~ToolModeMap() override;
};
