// The core's brush editor: made once through the host and kept, shown the current tool's brush at
// once, at every tool switch and whenever a tool's brush is replaced, and deleted before the
// windows go (or with the Core).
#include "Core.h"
#include "CoreHost.h"
#include "LayerBrushDouble.h"
#include "ToolService.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{

// Two tools, one with a brush and one without.
class Tools : public ToolService
{
  public:
    ToolModeId GetCurrentModeId() const override { return m_current; }
    bool SwitchMode(ToolModeId id) override
    {
        if (!m_brushes.count(id))
            return false;
        m_current = id;
        return true;
    }
    bool IsSelectionMode(ToolModeId) const override { return false; }
    void SetCurrentToolBrush(LayerBrush* brush) override { m_brushes[m_current].reset(brush); }
    LayerBrush* GetCurrentToolBrush() const override
    {
        const auto it = m_brushes.find(m_current);
        return it == m_brushes.end() ? nullptr : it->second.get();
    }
    PictureAction* CommitText(bool) override { return nullptr; }

    ToolModeId m_current = 0;
    std::map<ToolModeId, std::unique_ptr<LayerBrush>> m_brushes;
};

// What the editor was shown, in order; whether it still exists.
struct Record
{
    std::vector<LayerBrush*> shown;
    int made = 0;
    bool alive = false;
};

class Editor : public BrushDialog
{
  public:
    explicit Editor(Record& record) : m_record(record) { m_record.alive = true; }
    ~Editor() override { m_record.alive = false; }
    void SetBrush(LayerBrush* brush) override { m_record.shown.push_back(brush); }

  private:
    Record& m_record;
};

class CoreBrushDialog : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_tools.m_brushes[13] = std::make_unique<LayerBrushDouble>(5);
        m_tools.m_brushes[2] = nullptr;
        m_tools.m_current = 2;
        Core::SetToolModeSrv(&m_tools);
        g_coreHost.createBrushDialog = [this]() -> std::unique_ptr<BrushDialog>
        {
            ++m_record.made;
            return std::make_unique<Editor>(m_record);
        };
    }
    void TearDown() override
    {
        Core::DeleteBrushDialog();
        g_coreHost = CoreHost{};
        Core::SetToolModeSrv(nullptr);
    }

    Tools m_tools;
    Record m_record;
};

TEST_F(CoreBrushDialog, IsMadeOnceAndFollowsTheCurrentToolsBrush)
{
    EXPECT_EQ(Core::GetBrushDialog(), nullptr);
    // Nothing to show before it is made.
    ASSERT_TRUE(Core::SetToolMode(13, false));
    ASSERT_TRUE(Core::SetToolMode(2, false));
    Core::CreateBrushDialog();
    BrushDialog* editor = Core::GetBrushDialog();
    ASSERT_NE(editor, nullptr);
    Core::CreateBrushDialog();
    EXPECT_EQ(Core::GetBrushDialog(), editor);
    EXPECT_EQ(m_record.made, 1);
    // Made while the tool without a brush is current: it shows none.
    EXPECT_EQ(m_record.shown, (std::vector<LayerBrush*>{nullptr}));

    LayerBrush* paint = m_tools.m_brushes[13].get();
    ASSERT_TRUE(Core::SetToolMode(13, false));
    EXPECT_EQ(m_record.shown.back(), paint);
    // The same tool again, unforced, changes nothing; forced, it is shown again.
    const size_t calls = m_record.shown.size();
    ASSERT_TRUE(Core::SetToolMode(13, false));
    EXPECT_EQ(m_record.shown.size(), calls);
    ASSERT_TRUE(Core::SetToolMode(13, true));
    EXPECT_EQ(m_record.shown.size(), calls + 1);
    // An id no tool has shows nothing new.
    EXPECT_FALSE(Core::SetToolMode(77, false));
    EXPECT_EQ(m_record.shown.size(), calls + 1);

    // A brush handed to the tool, and the refresh its tool asks for: the new brush.
    auto* copy = new LayerBrushDouble(9);
    Core::SetToolBrush(copy);
    EXPECT_EQ(Core::GetCurrentToolBrush(), copy);
    Core::RefreshBrushDialog();
    EXPECT_EQ(m_record.shown.back(), copy);
    int redrawn = 0;
    g_coreHost.refreshBrushDialog = [&] { ++redrawn; };
    Core::RefreshBrushDialog();
    EXPECT_EQ(redrawn, 1);

    Core::DeleteBrushDialog();
    EXPECT_FALSE(m_record.alive);
    EXPECT_EQ(Core::GetBrushDialog(), nullptr);
    // Without an editor the core goes on as before.
    ASSERT_TRUE(Core::SetToolMode(2, false));
    Core::RefreshBrushDialog();
}

TEST_F(CoreBrushDialog, WithoutAHostThereIsNoneAndTheCoreDeletesWhatIsLeft)
{
    g_coreHost.createBrushDialog = nullptr;
    Core::CreateBrushDialog();
    EXPECT_EQ(Core::GetBrushDialog(), nullptr);
    g_coreHost.createBrushDialog = [this]() -> std::unique_ptr<BrushDialog>
    { return std::make_unique<Editor>(m_record); };
    {
        Core core;
        Core::CreateBrushDialog();
        EXPECT_TRUE(m_record.alive);
    }
    // A start that ended before the windows were taken down: the Core takes the editor with it.
    EXPECT_FALSE(m_record.alive);
    EXPECT_EQ(Core::GetBrushDialog(), nullptr);
}

} // namespace
