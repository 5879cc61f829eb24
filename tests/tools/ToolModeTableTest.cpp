// The tool modes that the tool service makes from the program's table, and the service as the core
// sees it through its tool interface.
#include "ToolModeTable.h"
#include "CropToolMode.h"
#include "TextToolMode.h"
#include "ToolModeSrv.h"

#include <gtest/gtest.h>

namespace
{

// An action that only says whether it was deleted.
class TracedAction : public PictureAction
{
  public:
    explicit TracedAction(bool& deleted) : PictureAction(nullptr), m_deleted(deleted) {}
    ~TracedAction() override { m_deleted = true; }
    GString GetName() const override { return GString("Text"); }
    bool Prepare() override { return true; }
    bool Toggle() override { return true; }
    bool Apply(bool) override { return true; }
    OperationTargetRects GetTargetRects() const override { return OperationTargetRects(); }
    LayersChanges GetLayersChanges() const override { return LayersChanges(); }
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }

  private:
    bool& m_deleted;
};

TEST(ToolModeTable, TheServiceMakesEveryRegisteredMode)
{
    const auto table = GetToolModes();
    ASSERT_FALSE(table.empty());
    ToolModeSrv tools(table);
    for (const ToolModeRegistration& entry : table)
    {
        const ToolMode* mode = tools.GetMode(entry.id);
        ASSERT_NE(mode, nullptr) << int(entry.id);
        EXPECT_EQ(mode->GetId(), entry.id);
    }
    EXPECT_NE(dynamic_cast<CropToolMode*>(tools.GetMode(CropToolMode::kId)), nullptr);
    EXPECT_NE(dynamic_cast<TextToolMode*>(tools.GetMode(TextToolMode::kId)), nullptr);
    // Nothing is current until a tool is switched to.
    EXPECT_EQ(tools.GetCurrentModeId(), 0);
    EXPECT_EQ(tools.GetMode(1), nullptr);
}

TEST(ToolModeTable, TheCoreSwitchesAndEndsTheTextEditThroughItsInterface)
{
    ToolModeSrv tools(GetToolModes());
    ToolService& service = tools;
    service.SwitchMode(CropToolMode::kId);
    EXPECT_EQ(service.GetCurrentModeId(), CropToolMode::kId);
    EXPECT_TRUE(tools.GetMode(CropToolMode::kId)->IsCurrent());
    service.SwitchMode(TextToolMode::kId);
    EXPECT_EQ(service.GetCurrentModeId(), TextToolMode::kId);
    EXPECT_FALSE(tools.GetMode(CropToolMode::kId)->IsCurrent());
    // An unknown tool changes nothing.
    service.SwitchMode(200);
    EXPECT_EQ(service.GetCurrentModeId(), TextToolMode::kId);
    EXPECT_FALSE(service.IsSelectionMode(CropToolMode::kId));

    auto* text = dynamic_cast<TextToolMode*>(tools.GetMode(TextToolMode::kId));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(service.CommitText(true), nullptr);
    bool kept = false, dropped = false;
    auto* keptAction = new TracedAction(kept);
    text->SetPendingAction(keptAction);
    PictureAction* committed = service.CommitText(true);
    EXPECT_EQ(committed, keptAction);
    EXPECT_FALSE(text->IsEditing());
    delete committed;
    EXPECT_TRUE(kept);
    text->SetPendingAction(new TracedAction(dropped));
    EXPECT_EQ(service.CommitText(false), nullptr);
    EXPECT_TRUE(dropped);
}

TEST(ToolModeTable, WithoutATextToolThereIsNoTextToEnd)
{
    ToolModeSrv tools;
    EXPECT_EQ(static_cast<ToolService&>(tools).CommitText(true), nullptr);
}

} // namespace
