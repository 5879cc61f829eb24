// What the batch tests share: an effect factory that counts the effects it makes and that are
// alive, with one effect (id 1, "Invert") that inverts the colours of what it renders.
#pragma once
#include "Effect.h"
#include "EffectFactory.h"
#include "PixMapARGB32.h"

namespace batchtest
{

class CountingEffects;

class InvertEffect : public Effect
{
  public:
    explicit InvertEffect(CountingEffects& owner);
    ~InvertEffect() override;
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return 1; }
    GString GetDisplayName() override { return GString("Invert"); }
    std::optional<EffectParamTable> GetParamDescriptors() override { return EffectParamTable(1); }
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel*) override
    {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                *destination.GetPixelPtr(x, y) = *source.GetPixelPtr(x, y) ^ 0x00FFFFFFu;
        return kEffectDone;
    }
    void UpdatePanel() override {}
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}

  private:
    CountingEffects& m_owner;
};

class CountingEffects : public EffectFactory
{
  public:
    Effect* CreateEffect(EffectId id, bool, int) override
    {
        if (id != 1)
            return nullptr;
        ++made;
        return new InvertEffect(*this);
    }
    int made = 0;
    int live = 0;
};

inline InvertEffect::InvertEffect(CountingEffects& owner) : m_owner(owner)
{
    ++m_owner.live;
}

inline InvertEffect::~InvertEffect()
{
    --m_owner.live;
}

} // namespace batchtest
