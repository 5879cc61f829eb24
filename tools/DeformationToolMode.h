// The object tool (tool 1), the mover: drags the current object and deforms it by the kind chosen,
// 0 scale, 1 rotate, 2 skew, 3 distort, 4 perspective. The kind lasts across drags and windows.
#pragma once
#include "ToolMode.h"

#include <new>

class DeformationToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 1;
    enum : unsigned char
    {
        KindScale = 0,
        KindRotate = 1,
        KindSkew = 2,
        KindDistort = 3,
        KindPerspective = 4
    };

    DeformationToolMode() = default;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) DeformationToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupObject; }
    GString GetToolName() const override { return GString("Mover"); }
    // The panel comes with the object tool's own work.
    ToolParamsDlg* GetParamsDialog() const override { return nullptr; }
    // A click on an object selects it without moving it.
    bool HasDragThreshold() const override { return true; }

    // Kinds beyond the last are refused; false then and the kind stays.
    bool SetDeformKind(unsigned char kind)
    {
        if (kind > KindPerspective)
            return false;
        m_kind = kind;
        return true;
    }
    unsigned char GetDeformKind() const { return m_kind; }

  private:
    unsigned char m_kind = KindScale;
};
