// The tool modes that the tool service makes from the program's table, and the service as the core
// sees it through its tool interface.
#include "ToolModeTable.h"
#include "CropToolMode.h"
#include "TextToolMode.h"
#include "ToolModeSrv.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{

// The program's tools: id, group and internal name, in the order the service makes them.
const struct
{
    int id;
    int group;
    const char* name;
} kProgramTools[] = {
    {3, 0, "Zoom"},       {13, 2, "Paint"},    {14, 2, "Pen"},
    {9, 4, "MagicWand"},  {15, 0, "Pipette"},  {4, 4, "SelRect"},
    {5, 4, "SelEllipse"}, {6, 4, ""},          {7, 4, ""},
    {11, 0, "Text"},      {12, 2, "Gradient"}, {10, 1, "Crop"},
    {8, 4, "SelPaint"},   {1, 1, "Mover"},     {100, 2, "FloodFill"},
    {101, 3, "RedEyes"},  {102, 3, "Smooth"},  {103, 3, "Sharpen"},
    {104, 3, "Clone"},    {16, 1, "Horizon"},  {200, 0, "WhiteBalance"},
    {105, 3, "Lighten"},  {106, 3, "Darken"},  {107, 3, "Decolor"},
    {2, 0, ""},
};

TEST(ToolModeTable, EveryRegisteredToolAnswersItsKeyGroupAndNameInTheCreationOrder)
{
    const auto table = GetToolModes();
    ASSERT_FALSE(table.empty());
    ToolModeSrv tools(table);
    EXPECT_EQ(tools.GetModes().size(), table.size());
    size_t next = 0; // the place in the creation order the next line may take
    for (const ToolModeRegistration& entry : table)
    {
        size_t place = next;
        while (place < std::size(kProgramTools) && kProgramTools[place].id != entry.id)
            ++place;
        ASSERT_LT(place, std::size(kProgramTools))
            << "tool " << int(entry.id) << " out of the creation order";
        next = place + 1;
        const ToolMode* mode = tools.GetMode(entry.id);
        ASSERT_NE(mode, nullptr) << int(entry.id);
        EXPECT_EQ(mode->GetToolModeId(), entry.id);
        EXPECT_EQ(mode->GetToolGroup(), kProgramTools[place].group) << int(entry.id);
        EXPECT_EQ(mode->GetToolName(), GString(kProgramTools[place].name)) << int(entry.id);
        EXPECT_EQ(tools.IsSelectionMode(entry.id), kProgramTools[place].group == 4) << int(entry.id);
    }
    EXPECT_NE(dynamic_cast<CropToolMode*>(tools.GetMode(CropToolMode::kId)), nullptr);
    EXPECT_NE(dynamic_cast<TextToolMode*>(tools.GetMode(TextToolMode::kId)), nullptr);
    // Nothing is current until a tool is switched to.
    EXPECT_EQ(tools.GetCurrentModeId(), 0);
}

TEST(ToolModeTable, TheCoreSwitchesAndEndsTheTextEditThroughItsInterface)
{
    ToolModeSrv tools(GetToolModes());
    ToolService& service = tools;
    service.SwitchMode(CropToolMode::kId);
    EXPECT_EQ(service.GetCurrentModeId(), CropToolMode::kId);
    service.SwitchMode(TextToolMode::kId);
    EXPECT_EQ(service.GetCurrentModeId(), TextToolMode::kId);
    // An unknown tool changes nothing.
    service.SwitchMode(199);
    EXPECT_EQ(service.GetCurrentModeId(), TextToolMode::kId);
    EXPECT_FALSE(service.IsSelectionMode(CropToolMode::kId));

    auto* text = dynamic_cast<TextToolMode*>(tools.GetMode(TextToolMode::kId));
    ASSERT_NE(text, nullptr);
    // Without an edit there is nothing to record, either way.
    EXPECT_FALSE(text->IsEditing());
    EXPECT_TRUE(text->AllowsSpacePan());
    EXPECT_EQ(service.CommitText(true), nullptr);
    EXPECT_EQ(service.CommitText(false), nullptr);
    EXPECT_FALSE(text->IsEditing());
}

TEST(ToolModeTable, WithoutATextToolThereIsNoTextToEnd)
{
    ToolModeSrv tools;
    EXPECT_EQ(static_cast<ToolService&>(tools).CommitText(true), nullptr);
}

} // namespace
