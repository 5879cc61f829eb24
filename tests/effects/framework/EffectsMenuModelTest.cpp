// The effect part of the Effects menu built from the service's list with the English texts: the
// category submenus in byte order, the channels inside the colour filters, the basic effects on
// top, tool-only effects left out.
#include "EffectsMenuModel.h"

#include "EffectsMenuLines.h"

#include "EffectSrv.h"
#include "RStr.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{

struct StandIn
{
    int category;
    int nameId;
    bool toolOnly;
};

// Every used id with its category, the string id of its display name and whether only tools use
// it; the names are read from the program's English string table.
const std::map<EffectId, StandIn> kEffects = {
    {0, {1000, 49784, false}},   {1, {1100, 49955, false}},   {2, {1100, 49954, false}},
    {3, {1100, 49552, false}},   {4, {1100, 49964, false}},   {5, {1100, 49963, false}},
    {6, {1000, 49558, false}},   {7, {1000, 49965, false}},   {8, {1000, 50084, false}},
    {9, {1000, 49526, false}},   {10, {1000, 49541, false}},  {11, {1000, 49913, false}},
    {12, {5000, 50115, false}},  {13, {5000, 49976, false}},  {14, {12000, 49531, false}},
    {15, {12000, 50176, false}}, {16, {12000, 49294, false}}, {17, {12000, 49619, false}},
    {18, {12000, 49967, false}}, {19, {7000, 49743, false}},  {20, {7000, 50469, false}},
    {21, {7000, 50468, false}},  {22, {7000, 49507, false}},  {23, {7000, 49936, false}},
    {24, {7000, 50215, false}},  {25, {10000, 49369, false}}, {26, {10000, 50194, false}},
    {27, {10000, 49653, false}}, {28, {10000, 49415, false}}, {29, {6000, 49626, false}},
    {30, {11000, 49367, false}}, {31, {6000, 49950, false}},  {32, {9000, 49770, false}},
    {33, {12000, 49530, false}}, {34, {0, 49639, true}},      {35, {14000, 49281, false}},
    {36, {0, 49715, false}},     {37, {14000, 50004, false}}, {38, {1000, 49968, true}},
    {39, {1000, 50085, false}},  {40, {1000, 49755, false}},  {41, {1000, 49475, false}},
    {42, {1000, 49417, false}},  {44, {6000, 49348, false}},  {45, {14000, 49561, false}},
    {46, {6000, 49914, false}},  {47, {2000, 49236, false}},  {50, {10000, 49888, false}},
    {51, {1000, 49435, false}},  {53, {7000, 49937, false}},  {54, {7000, 49938, false}},
    {55, {10000, 50086, false}}, {56, {1000, 49350, false}},  {57, {5000, 49976, false}},
    {58, {10000, 50402, false}},
};

class StandInEffect : public Effect
{
  public:
    StandInEffect(EffectId id, const StandIn& info, int& alive) : m_id(id), m_info(info), m_alive(alive)
    {
        ++m_alive;
    }
    ~StandInEffect() override { --m_alive; }
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return m_id; }
    GString GetDisplayName() override { return LoadRStrGString(m_info.nameId); }
    int GetCategory() override { return m_info.category; }
    bool IsMenuHidden() override { return m_info.toolOnly; }
    int Apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override { return 0; }
    void UpdatePanel() override {}
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}

  private:
    EffectId m_id;
    StandIn m_info;
    int& m_alive;
};

class StandInFactory : public EffectFactory
{
  public:
    explicit StandInFactory(std::map<EffectId, StandIn> effects) : m_effects(std::move(effects)) {}
    Effect* CreateEffect(EffectId id, bool initialise, int preset) override
    {
        EXPECT_TRUE(initialise) << int(id);
        EXPECT_EQ(preset, -1) << int(id);
        auto it = m_effects.find(id);
        return it == m_effects.end() ? nullptr : new StandInEffect(id, it->second, alive);
    }
    int alive = 0;

  private:
    std::map<EffectId, StandIn> m_effects;
};

std::vector<std::string> Build(StandInFactory& factory, std::span<const EffectId> ids)
{
    std::vector<std::string> lines;
    {
        const EffectsMenuModel model(factory, ids);
        lines = fxmenu::Lines(model);
    }
    EXPECT_EQ(factory.alive, 0) << "every effect made is deleted";
    return lines;
}

} // namespace

// The whole menu of the service's list, every effect standing in with its name and category.
TEST(EffectsMenuModel, TheServicesListGivesTheWholeMenu)
{
    StandInFactory factory(kEffects);
    const EffectSrv service;
    const std::vector<std::string>& expected = fxmenu::FullMenu();
    EXPECT_EQ(Build(factory, service.GetBuiltInEffects()), expected);
    // 54 ids less the clone and the red-eye tool.
    int effects = 0;
    for (const std::string& line : expected)
        effects += line.find(" #") != std::string::npos;
    EXPECT_EQ(effects, 52);
}

TEST(EffectsMenuModel, OnlyWhatTheFactoryMakesAndShows)
{
    // The clone (base, tool only) and the red-eye tool never show; ids without effect are skipped.
    StandInFactory factory({{34, kEffects.at(34)}, {38, kEffects.at(38)}, {2, kEffects.at(2)}});
    const EffectId ids[] = {34, 43, 38, 2, 99};
    EXPECT_EQ(Build(factory, ids), (std::vector<std::string>{"Color filter", "Color filter > Channels",
                                                             "Color filter > Channels > RGB<->BRG #2"}));
    StandInFactory none({});
    EXPECT_TRUE(Build(none, ids).empty());
}

TEST(EffectsMenuModel, EqualCaptionsPutTheLaterFirst)
{
    // The plain sharpen and the bidirectional one share their caption.
    StandInFactory factory(kEffects);
    const EffectId ids[] = {57, 12, 13};
    EXPECT_EQ(Build(factory, ids), (std::vector<std::string>{"Sharpen filter", "Sharpen filter > Sharpen #13",
                                                             "Sharpen filter > Sharpen #57",
                                                             "Sharpen filter > Unsharp mask #12"}));
}

TEST(EffectsMenuModel, CategoryNames)
{
    const std::pair<int, const char*> cases[] = {
        {0, "_base_"},
        {1000, "Color filter"},
        {1100, "Channels"},
        {2000, "Art filter"},
        {3000, "Drawing filter"},
        {4000, "Rendering filter"},
        {5000, "Sharpen filter"},
        {6000, "Stylization filter"},
        {7000, "Distortion filter"},
        {8000, "Structuring filter"},
        {9000, "Coarsening filter"},
        {10000, "Deformation filter"},
        {11000, "Video filter"},
        {12000, "Soften filter"},
        {13000, "Drawing filter"},
        {14000, "Other filters"},
        {15000, "Other filters"},
        {-1, "Other filters"},
    };
    for (const auto& [category, name] : cases)
        EXPECT_EQ(std::string(EffectsMenuModel::CategoryName(category).GetData()), name) << category;
}
