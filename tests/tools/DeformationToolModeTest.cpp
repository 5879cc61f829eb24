// The object tool's deformation kind: kept until changed, an unknown kind refused.
#include "DeformationToolMode.h"
#include "CropToolMode.h"
#include "ToolModeSrv.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(DeformationToolMode, KeepsItsKindAndRefusesUnknownOnes)
{
    std::unique_ptr<ToolMode> made(DeformationToolMode::Create());
    auto* tool = dynamic_cast<DeformationToolMode*>(made.get());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetToolModeId(), 1);
    EXPECT_EQ(tool->GetDeformKind(), DeformationToolMode::KindScale);
    for (unsigned char kind : {2, 1, 4, 0})
    {
        EXPECT_TRUE(tool->SetDeformKind(kind));
        EXPECT_EQ(tool->GetDeformKind(), kind);
    }
    EXPECT_TRUE(tool->SetDeformKind(DeformationToolMode::KindSkew));
    EXPECT_FALSE(tool->SetDeformKind(5));
    EXPECT_FALSE(tool->SetDeformKind(255));
    EXPECT_EQ(tool->GetDeformKind(), DeformationToolMode::KindSkew);
    // Switching away and back keeps it.
    ToolModeSrv tools;
    tools.AddMode(made.release());
    tools.AddMode(new CropToolMode());
    tools.SwitchMode(1);
    tools.SwitchMode(CropToolMode::kId);
    tools.SwitchMode(1);
    EXPECT_EQ(tool->GetDeformKind(), DeformationToolMode::KindSkew);
}

} // namespace
