// The tool service: the tools made in the table's order and filed under their ids, deleted in id
// order, the current and the override tool, switching with and without an active picture window,
// and the core's tool switch and brush hand-over through it.
#include "ToolModeSrv.h"

#include "Core.h"
#include "CoreHost.h"
#include "LayerBrush.h"
#include "ToolMode.h"
#include "ToolModeHost.h"
#include "ToolModeTestView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// What happened to the recording tools, in order: "new 3", "activate 3 @1", "delete 2", ...
std::vector<std::string> g_log;

// The test view's number in the log.
int ViewNumber(ToolView* view);

// Every constructor, destructor and hook call adds one line to g_log, so a test can compare the
// whole sequence at once and catch an extra call as well as a missing or misplaced one.
class RecordingMode : public ToolMode
{
  public:
    RecordingMode(ToolModeId id, ToolGroup group) : m_id(id), m_group(group)
    {
        g_log.push_back("new " + std::to_string(id));
    }
    ~RecordingMode() override { g_log.push_back("delete " + std::to_string(m_id)); }
    ToolModeId GetToolModeId() const override { return m_id; }
    ToolGroup GetToolGroup() const override { return m_group; }
    GString GetToolName() const override { return GString(); }
    ToolParamsDlg* GetParamsDialog() const override { return nullptr; }
    void Activate(ToolView* view) override
    {
        g_log.push_back("activate " + std::to_string(m_id) + " @" + std::to_string(ViewNumber(view)));
    }
    void Deactivate(ToolView* view) override
    {
        g_log.push_back("deactivate " + std::to_string(m_id) + " @" + std::to_string(ViewNumber(view)));
    }
    void OnBrushChanged() override { g_log.push_back("brush changed " + std::to_string(m_id)); }

  private:
    ToolModeId m_id;
    ToolGroup m_group;
};

// Told apart by address alone: ViewNumber gives 1 or 2, and 0 for any other view, null included. A
// "@0" in the log would mean that a tool was called without one of these two windows.
tooltest::TestView g_viewOne;
tooltest::TestView g_viewTwo;

int ViewNumber(ToolView* view)
{
    return view == &g_viewOne ? 1 : view == &g_viewTwo ? 2 : 0;
}

// Id and group are template arguments because the table holds the address of a function that takes
// none. Each pair thus gets a maker of its own.
template <ToolModeId Id, ToolGroup Group> ToolMode* MakeRecording()
{
    return new RecordingMode(Id, Group);
}

// Stands in the table for a tool that cannot be made; the service has to cope with the null.
ToolMode* MakeNone()
{
    return nullptr;
}

// A brush that only says whether it was deleted.
class TracedBrush : public LayerBrush
{
  public:
    explicit TracedBrush(bool& deleted) : m_deleted(deleted) {}
    ~TracedBrush() override { m_deleted = true; }
    int GetTipWidth() const override { return 1; }
    int GetTipHeight() const override { return 1; }
    void BeginStroke() override {}
    bool IsStrokeStart() const override { return true; }
    void ResetStrokePos() override {}
    GRect GetSegmentRect(const GPoint&, const GPoint&, Effect*) const override { return GRect(); }
    bool StrokeLine(BV::Layer&, int, int, int, int, unsigned char, bool) override { return false; }

  private:
    bool& m_deleted;
};

class ToolModeSrvTest : public ::testing::Test
{
  protected:
    // The log is global and outlives each test, so entries of the previous test must go before the
    // body runs.
    ToolModeSrvTest() { g_log.clear(); }
    // Runs after the test body has returned, when its locals are gone. The hooks that captured
    // them by reference and the core's pointer to a local service must not reach the next test.
    ~ToolModeSrvTest() override
    {
        g_toolModeHost = ToolModeHost{};
        g_coreHost = CoreHost{};
        Core::SetToolModeSrv(nullptr);
    }
    // The view is captured by value, so the hook keeps answering with it until the next call. With
    // nullptr the hook is set but reports no window.
    void ShowWindow(ToolView* view)
    {
        g_toolModeHost.activeView = [view] { return view; };
    }
};

// The ids are unsorted on purpose: creation must follow the lines (3, 13, 9, 4, 2) while deletion
// follows the ids (2, 3, 4, 9, 13), so the two orders cannot be confused. Id 42 has a line but no
// tool. Tools 9 and 4 are in group 4, the selection tools.
const ToolModeRegistration kRecordingTable[] = {
    {3, &MakeRecording<3, 0>}, {13, &MakeRecording<13, 2>}, {9, &MakeRecording<9, 4>},
    {42, &MakeNone},           {4, &MakeRecording<4, 4>},   {2, &MakeRecording<2, 0>},
};

TEST_F(ToolModeSrvTest, MakesTheToolsInTheTablesOrderAndDeletesThemInIdOrder)
{
    {
        // The inner block ends the service's life before the last check, which needs the "delete"
        // entries in the log.
        ToolModeSrv tools(kRecordingTable);
        EXPECT_EQ(g_log, (std::vector<std::string>{"new 3", "new 13", "new 9", "new 4", "new 2"}));
        EXPECT_EQ(tools.GetModes().size(), 5u) << "a line whose tool is not made is left out";
        for (const auto& [id, mode] : tools.GetModes())
            EXPECT_EQ(mode->GetToolModeId(), id);
        EXPECT_EQ(tools.GetMode(42), nullptr);
        EXPECT_EQ(tools.GetCurrentMode(false), nullptr) << "no tool is current until one is selected";
        EXPECT_EQ(tools.GetCurrentModeId(), 0);
        g_log.clear();
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"delete 2", "delete 3", "delete 4", "delete 9", "delete 13"}));
}

TEST_F(ToolModeSrvTest, TheOverrideToolAnswersOnlyWhenAskedWithIt)
{
    ToolModeSrv tools(kRecordingTable);
    ASSERT_TRUE(tools.SwitchMode(3));
    ToolMode* zoom = tools.GetMode(3);
    EXPECT_EQ(tools.GetCurrentMode(true), zoom) << "without an override, the current tool";
    tools.SetOverrideMode(2);
    EXPECT_EQ(tools.GetCurrentMode(true), tools.GetMode(2));
    EXPECT_EQ(tools.GetOverrideMode(), tools.GetMode(2));
    EXPECT_EQ(tools.GetCurrentMode(false), zoom);
    EXPECT_EQ(tools.GetCurrentModeId(), 3) << "the core sees the tool itself";
    tools.ClearOverrideMode();
    EXPECT_EQ(tools.GetCurrentMode(true), zoom);
    tools.SetOverrideMode(42);
    EXPECT_EQ(tools.GetOverrideMode(), nullptr) << "an id of no tool sets no override";
    // A lent tool replaced by a new tool of its id is no longer lent.
    tools.SetOverrideMode(2);
    // The override was set to the old tool 2. After the replacement the answer is the current tool
    // 3, not the new tool 2: an override does not pass on to a successor with the same id.
    ASSERT_TRUE(tools.AddMode(new RecordingMode(2, 0)));
    EXPECT_EQ(tools.GetCurrentMode(true), zoom);

    EXPECT_TRUE(tools.IsSelectionMode(9));
    EXPECT_TRUE(tools.IsSelectionMode(4));
    EXPECT_FALSE(tools.IsSelectionMode(13));
    EXPECT_FALSE(tools.IsSelectionMode(42));
}

TEST_F(ToolModeSrvTest, WithoutAWindowASwitchMakesTheToolCurrentWithoutActivatingIt)
{
    ToolModeSrv tools(kRecordingTable);
    g_log.clear();
    ASSERT_TRUE(tools.SwitchMode(3));
    ASSERT_TRUE(tools.SwitchMode(13));
    EXPECT_EQ(tools.GetCurrentModeId(), 13);
    // The text after << is evaluated only if the check fails, and then the log has a first entry
    // to show.
    EXPECT_TRUE(g_log.empty()) << g_log.front();

    ShowWindow(&g_viewOne);
    // Tool 13 became current while there was no window, yet it gets its Deactivate here, on the
    // window that is active now. The service does not remember that 13 was never activated.
    ASSERT_TRUE(tools.SwitchMode(9));
    // The service itself does not compare ids: 9 is deactivated and activated again. Leaving out
    // such a repeat is the core's part, in SetToolMode.
    ASSERT_TRUE(tools.SwitchMode(9)) << "the current tool once more";
    ShowWindow(&g_viewTwo);
    // Both calls of a switch go to the window active at that moment. Tool 9 was activated in
    // window 1 but is deactivated in window 2.
    ASSERT_TRUE(tools.SwitchMode(4));
    // A refused switch leaves no trace: tool 4 stays current and the log below has no entry after
    // "activate 4 @2".
    EXPECT_FALSE(tools.SwitchMode(42));
    EXPECT_EQ(tools.GetCurrentModeId(), 4);
    EXPECT_EQ(g_log, (std::vector<std::string>{"deactivate 13 @1", "activate 9 @1", "deactivate 9 @1",
                                               "activate 9 @1", "deactivate 9 @2", "activate 4 @2"}));
}

TEST_F(ToolModeSrvTest, TheCoreSwitchesOnlyToAnotherToolUnlessForced)
{
    ToolModeSrv tools(kRecordingTable);
    Core::SetToolModeSrv(&tools);
    std::vector<int> selected;
    g_coreHost.toolSelected = [&](ToolModeId id) { selected.push_back(id); };
    ShowWindow(&g_viewOne);
    g_log.clear();

    EXPECT_TRUE(Core::SetToolMode(3, false));
    // Also returns true, since the wanted tool is current, but neither the log nor the
    // toolSelected hook gets a second entry.
    EXPECT_TRUE(Core::SetToolMode(3, false));
    EXPECT_EQ(g_log, (std::vector<std::string>{"activate 3 @1"}))
        << "the current id without force changes nothing";
    EXPECT_EQ(selected, (std::vector<int>{3}));
    EXPECT_TRUE(Core::SetToolMode(3, true));
    EXPECT_EQ(g_log, (std::vector<std::string>{"activate 3 @1", "deactivate 3 @1", "activate 3 @1"}));
    EXPECT_EQ(selected, (std::vector<int>{3, 3}));
    // Force only lifts the check for the same id; an id without a tool still fails and leaves 3
    // current.
    EXPECT_FALSE(Core::SetToolMode(42, true));
    EXPECT_EQ(tools.GetCurrentModeId(), 3);

    // Push and pop come back to the tool that was current.
    EXPECT_TRUE(Core::PushToolMode(13));
    EXPECT_EQ(tools.GetCurrentModeId(), 13);
    Core::PopToolMode();
    EXPECT_EQ(tools.GetCurrentModeId(), 3);
}

TEST_F(ToolModeSrvTest, TheCurrentToolSetsUpTheActiveWindowAgainOnlyWithBoth)
{
    ToolModeSrv tools(kRecordingTable);
    g_log.clear();
    tools.SetUpActiveView();
    ShowWindow(&g_viewOne);
    tools.SetUpActiveView();
    EXPECT_TRUE(g_log.empty()) << "no tool, or no window: nothing";
    ASSERT_TRUE(tools.SwitchMode(13));
    ShowWindow(&g_viewTwo);
    // Only Activate is called, for the new window. There is no "deactivate 13 @1" between the two
    // entries, unlike in a switch to the same tool.
    tools.SetUpActiveView();
    EXPECT_EQ(g_log, (std::vector<std::string>{"activate 13 @1", "activate 13 @2"}));
    ShowWindow(nullptr);
    tools.SetUpActiveView();
    EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(ToolModeSrvTest, TheCoreHandsTheBrushToTheCurrentTool)
{
    ToolModeSrv tools(kRecordingTable);
    Core::SetToolModeSrv(&tools);
    int refreshed = 0;
    g_coreHost.refreshBrushDialog = [&] { ++refreshed; };
    bool orphanDeleted = false;
    // The core takes over the brush with the call, so it has to delete one that no tool can take.
    Core::SetToolBrush(new TracedBrush(orphanDeleted));
    EXPECT_TRUE(orphanDeleted) << "without a current tool nobody takes it";
    EXPECT_EQ(refreshed, 0);

    ASSERT_TRUE(tools.SwitchMode(13));
    g_log.clear();
    bool firstDeleted = false, secondDeleted = false;
    auto* first = new TracedBrush(firstDeleted);
    Core::SetToolBrush(first);
    EXPECT_EQ(tools.GetMode(13)->GetToolBrush(), first);
    EXPECT_EQ(refreshed, 1);
    // Handing over the held brush must be recognised by its pointer: treating it as a replacement
    // would delete the very brush the tool goes on using.
    Core::SetToolBrush(first);
    EXPECT_EQ(refreshed, 1) << "the brush held already changes nothing";
    EXPECT_FALSE(firstDeleted);
    Core::SetToolBrush(new TracedBrush(secondDeleted));
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(refreshed, 2);
    // Three hand-overs, two entries: the repeated one did not count.
    EXPECT_EQ(g_log, (std::vector<std::string>{"brush changed 13", "brush changed 13"}));
    EXPECT_EQ(tools.GetMode(3)->GetToolBrush(), nullptr);
}

} // namespace
