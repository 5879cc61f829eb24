// Effects of a test's own for the effects menu: each has the name, category and menu flag the
// test gives; the factory counts the effects alive, so that a leak shows.
#pragma once
#include "EffectFactory.h"

#include <map>
#include <string>

namespace testfx
{

// Stands in for a real effect factory: a map from effect id to name, category and menu flag
// decides which effects exist, and CreateEffect builds a new counted effect for an id found there.
// Each such effect holds a reference to the factory's alive counter, raising it when built and
// lowering it when destroyed, so the factory must outlive its effects.
struct FakeEffectInfo
{
    std::string name;
    int category;
    bool menuHidden = false;
};

class FakeEffect : public Effect
{
  public:
    FakeEffect(EffectId id, const FakeEffectInfo& info) : m_id(id), m_info(info) {}
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return m_id; }
    GString GetDisplayName() override { return m_info.name.c_str(); }
    int GetCategory() override { return m_info.category; }
    bool IsMenuHidden() override { return m_info.menuHidden; }
    int Apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override { return 0; }
    void UpdatePanel() override {}
    bool IsNeutral() override { return true; }
    void ProgressEnd() override {}

  private:
    EffectId m_id;
    // The effect's own copy, so its name does not hang on the factory's map.
    FakeEffectInfo m_info;
};

class FakeFactory : public EffectFactory
{
  public:
    explicit FakeFactory(std::map<EffectId, FakeEffectInfo> effects) : m_effects(std::move(effects)) {}
    Effect* CreateEffect(EffectId id, bool, int) override
    {
        auto it = m_effects.find(id);
        // An unknown id gives null and changes neither counter.
        if (it == m_effects.end())
            return nullptr;
        ++made;
        return new CountedEffect(id, it->second, alive);
    }
    // Never lowered, unlike alive: two effects created and one deleted leave made at 2 and alive
    // at 1.
    int made = 0;
    int alive = 0;

  private:
    class CountedEffect : public FakeEffect
    {
      public:
        CountedEffect(EffectId id, const FakeEffectInfo& info, int& alive)
            : FakeEffect(id, info), m_alive(alive)
        {
            ++m_alive;
        }
        ~CountedEffect() override { --m_alive; }

      private:
        int& m_alive;
    };
    std::map<EffectId, FakeEffectInfo> m_effects;
};

} // namespace testfx
