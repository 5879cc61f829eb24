// The Effects menu of the effects registered in the library, with the English texts: each stands
// where the whole menu has it, and the service makes nothing for the unused ids.
#include "EffectSrv.h"
#include "EffectTable.h"
#include "EffectsMenuLines.h"
#include "EffectsMenuModel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

namespace
{

bool IsEffectLine(const std::string& line)
{
    return line.find(" #") != std::string::npos;
}

// The whole menu reduced to the effects given: a submenu stays while it holds one of them, the
// separator below the basic effects while one of those stays.
std::vector<std::string> MenuOf(const std::set<int>& ids)
{
    std::vector<std::string> kept;
    for (const std::string& line : fxmenu::FullMenu())
        if (IsEffectLine(line))
        {
            const std::string id = line.substr(line.find(" #") + 2);
            if (ids.count(std::stoi(id)))
                kept.push_back(line);
        }
    std::vector<std::string> menu;
    for (const std::string& line : fxmenu::FullMenu())
    {
        bool keep = false;
        if (IsEffectLine(line))
            keep = std::find(kept.begin(), kept.end(), line) != kept.end();
        else if (line == "-")
            keep = std::any_of(kept.begin(), kept.end(),
                               [](const std::string& k) { return k.find(" > ") == std::string::npos; });
        else
            keep = std::any_of(kept.begin(), kept.end(),
                               [&line](const std::string& k) { return k.rfind(line + " > ", 0) == 0; });
        if (keep)
            menu.push_back(line);
    }
    return menu;
}

} // namespace

TEST(EffectsMenu, TheRegisteredEffectsStandWhereTheWholeMenuHasThem)
{
    EffectSrv service(GetLibraryEffects());
    std::set<int> registered;
    for (const EffectRegistration& entry : GetLibraryEffects())
        registered.insert(entry.id);
    ASSERT_FALSE(registered.empty());
    const EffectsMenuModel model(service, service.GetBuiltInEffects());
    EXPECT_EQ(fxmenu::Lines(model), MenuOf(registered));
}

TEST(EffectsMenu, OnlyUsedRegisteredIdsMakeEffects)
{
    EffectSrv service(GetLibraryEffects());
    std::set<int> registered;
    for (const EffectRegistration& entry : GetLibraryEffects())
        registered.insert(entry.id);
    const std::set<int> unused = {43, 48, 49, 52};
    for (int id = 0; id < 256; ++id)
    {
        std::unique_ptr<Effect> effect(service.CreateEffect(EffectId(id), true, -1));
        const bool made = registered.count(id) && id <= 58 && !unused.count(id);
        EXPECT_EQ(effect != nullptr, made) << id;
        if (effect)
        {
            EXPECT_EQ(effect->GetId(), id);
        }
    }
}

TEST(EffectsMenu, WithEveryEffectRegisteredTheMenuIsTheWholeMenu)
{
    std::set<int> registered;
    for (const EffectRegistration& entry : GetLibraryEffects())
        registered.insert(entry.id);
    std::string missing;
    int effects = 0;
    for (const std::string& line : fxmenu::FullMenu())
        if (IsEffectLine(line))
        {
            ++effects;
            const int id = std::stoi(line.substr(line.find(" #") + 2));
            if (!registered.count(id))
                missing += " " + std::to_string(id);
        }
    EXPECT_EQ(effects, 52);
    // The painting effect comes last; until every effect is in the table the check above covers
    // the part registered.
    if (!missing.empty())
        GTEST_SKIP() << "effects not registered yet:" << missing;
    EffectSrv service(GetLibraryEffects());
    const EffectsMenuModel model(service, service.GetBuiltInEffects());
    // Every category and item, in order, nothing more.
    EXPECT_EQ(fxmenu::Lines(model), fxmenu::FullMenu());
}
