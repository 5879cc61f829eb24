// The effect service: which ids make effects, how a new effect is prepared, its listener, the
// built-in list and the effect folders.
#include "EffectSrv.h"

#include "GParamSet.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

// What the service did to the effects it made, in order.
std::vector<std::string> g_calls;
bool g_initAnswer = true;
int g_alive = 0;

class RecordingEffect : public Effect
{
  public:
    explicit RecordingEffect(EffectId id) : m_id(id) { ++g_alive; }
    ~RecordingEffect() override { --g_alive; }

    void SaveParamsToSet(GParamSet& params) override { params.SetInt("Amount", amount); }
    void LoadParamsFromSet(const GParamSet& params) override { params.GetInt("Amount", amount); }
    EffectId GetId() override { return m_id; }
    GString GetDisplayName() override { return "Recording"; }
    int Apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override { return 0; }
    void UpdatePanel() override { g_calls.push_back("UpdatePanel"); }
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}

    bool Init() override
    {
        g_calls.push_back("Init");
        return g_initAnswer;
    }
    bool InitParams(bool neutralWanted) override
    {
        g_calls.push_back(neutralWanted ? "InitParams(neutral)" : "InitParams");
        amount = 50;
        return false;
    }
    void SetListener(std::unique_ptr<GFunctorBase1_void<Effect*>> newListener) override
    {
        g_calls.push_back("SetListener");
        listener = std::move(newListener);
    }
    void SelectPreset(int preset) override
    {
        g_calls.push_back("SelectPreset " + std::to_string(preset));
        amount = 100 + preset;
    }

    int amount = 0;
    std::unique_ptr<GFunctorBase1_void<Effect*>> listener;

  private:
    EffectId m_id;
};

template <EffectId id> Effect* MakeRecording()
{
    g_calls.push_back("make " + std::to_string(id));
    return new RecordingEffect(id);
}

// Id 13 stands outside the menu's list but is made all the same; the unused ids are registered
// to show that the service refuses them before asking the table.
const EffectRegistration kTable[] = {
    {23, &MakeRecording<23>}, {13, &MakeRecording<13>}, {43, &MakeRecording<43>},
    {52, &MakeRecording<52>}, {59, &MakeRecording<59>}, {100, &MakeRecording<100>},
};

class EffectSrvTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_calls.clear();
        g_initAnswer = true;
        g_alive = 0;
    }
    void TearDown() override { EXPECT_EQ(g_alive, 0) << "an effect leaked"; }

    std::unique_ptr<RecordingEffect> Create(EffectId id, bool initialise, int preset)
    {
        Effect* effect = m_service.CreateEffect(id, initialise, preset);
        auto* recording = dynamic_cast<RecordingEffect*>(effect);
        if (effect && !recording)
            delete effect;
        return std::unique_ptr<RecordingEffect>(recording);
    }

    EffectSrv m_service{kTable};
};

} // namespace

TEST_F(EffectSrvTest, UnusedAndUnknownIdsMakeNothingWithoutAskingTheTable)
{
    for (int id : {43, 48, 49, 52, 59, 100, 255})
    {
        EXPECT_EQ(Create(EffectId(id), true, -1), nullptr) << id;
        EXPECT_EQ(Create(EffectId(id), false, 3), nullptr) << id;
    }
    EXPECT_TRUE(g_calls.empty()) << g_calls.front();
    // A used id that the table lacks.
    EXPECT_EQ(Create(0, true, -1), nullptr);
    EXPECT_EQ(EffectSrv().CreateEffect(23, true, -1), nullptr);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EffectSrvTest, PreparationInItsOrder)
{
    const struct
    {
        bool initialise;
        int preset;
        std::vector<std::string> calls;
        int amount;
    } cases[] = {
        // Initialised: the defaults, then the listener.
        {true, -1, {"make 23", "Init", "InitParams", "SetListener"}, 50},
        // A preset is taken over the defaults and shown in the panel.
        {true, 0, {"make 23", "Init", "InitParams", "SetListener", "SelectPreset 0", "UpdatePanel"}, 100},
        {true, 2, {"make 23", "Init", "InitParams", "SetListener", "SelectPreset 2", "UpdatePanel"}, 102},
        // Not initialised (names and descriptors only): the constructor's parameters, notifications
        // still closed, but the listener is there.
        {false, -1, {"make 23", "SetListener"}, 0},
    };
    for (const auto& c : cases)
    {
        g_calls.clear();
        auto effect = Create(23, c.initialise, c.preset);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(g_calls, c.calls) << c.initialise << " " << c.preset;
        EXPECT_EQ(effect->amount, c.amount);
        EXPECT_NE(effect->listener, nullptr);
    }
    // The id outside the menu's list.
    auto sharpen = Create(13, true, -1);
    ASSERT_NE(sharpen, nullptr);
    EXPECT_EQ(sharpen->GetId(), 13);
}

TEST_F(EffectSrvTest, AnEffectThatCannotBeUsedIsDeleted)
{
    g_initAnswer = false;
    EXPECT_EQ(Create(23, true, 1), nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"make 23", "Init"}));
    EXPECT_EQ(g_alive, 0);
    // Not initialised, Init is not asked.
    auto effect = Create(23, false, -1);
    EXPECT_NE(effect, nullptr);
}

TEST_F(EffectSrvTest, TheListenerRefreshesTheParameterPanelOnlyWhileThereIsOne)
{
    auto effect = Create(23, true, -1);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->listener, nullptr);
    // The listener is the service's own operation, bound to this service.
    auto* functor = dynamic_cast<GFunctor1_void<EffectSrv, Effect*>*>(effect->listener.get());
    ASSERT_NE(functor, nullptr);
    EXPECT_EQ(functor->GetOwner(), &m_service);
    GFunctor1_void<EffectSrv, Effect*> expected(&m_service, &EffectSrv::OnEffectParamsChanged);
    EXPECT_TRUE(functor->IsEqual(expected));

    // Without a panel a change reaches nothing beyond the effect.
    effect->amount = 7;
    effect->listener->Invoke(effect.get());
    EXPECT_EQ(effect->amount, 7);

    int refreshes = 0;
    m_service.SetParameterPanelRefresh([&refreshes] { ++refreshes; });
    effect->listener->Invoke(effect.get());
    effect->listener->Invoke(nullptr);
    EXPECT_EQ(refreshes, 2);
    m_service.SetParameterPanelRefresh(nullptr);
    effect->listener->Invoke(effect.get());
    EXPECT_EQ(refreshes, 2);
}

TEST_F(EffectSrvTest, TheBuiltInListInMenuOrder)
{
    const EffectIdVector& list = m_service.GetBuiltInEffects();
    EXPECT_EQ(list, (EffectIdVector{23, 47, 55, 57, 15, 6,  44, 56, 34, 41, 40, 51, 35, 27, 30, 25, 29, 46,
                                    58, 37, 3,  9,  33, 14, 45, 8,  42, 20, 19, 21, 16, 0,  53, 54, 36, 50,
                                    32, 28, 11, 24, 38, 22, 5,  4,  31, 7,  2,  1,  18, 10, 39, 26, 12, 17}));
    // Every used id but the plain sharpen (reached through tools and the browser) once.
    std::vector<int> seen(256, 0);
    for (EffectId id : list)
        ++seen[id];
    for (int id = 0; id < 256; ++id)
    {
        const bool listed = id <= 58 && id != 13 && id != 43 && id != 48 && id != 49 && id != 52;
        EXPECT_EQ(seen[id], listed ? 1 : 0) << id;
    }
    EXPECT_EQ(EffectSrv().GetBuiltInEffects(), list);
}

TEST(EffectSrvFolders, UserAndMediaFolders)
{
    testenv::ScopedEnv program("BROVISTA_PROGRAM_DIR", "/opt/brovista-test/");
    EXPECT_EQ(std::string(EffectSrv::GetMediaFxFolder().GetData()), "/opt/brovista-test/media/fx/");
    const std::string data = GetUserDataFolder().GetData();
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(std::string(EffectSrv::GetUserFxFolder().GetData()), data + "fx/");
}
