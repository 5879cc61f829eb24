// The preview box's view of one effect. Renders never touch the effect itself, which the user
// changes in its panel meanwhile: they run on a private instance of the same kind that takes the
// effect's parameters at each snapshot. The private instance tells no listener and has no panel.
#pragma once
#include "EffectCallbackProvider.h"

#include <memory>

class Effect;
class EffectFactory;

class EffectProvider : public EffectCallbackProvider
{
  public:
    // The effect stays the caller's. The private instance comes from the factory (none: the
    // core's effect service) with the effect's current parameters; GEx when it cannot be made.
    explicit EffectProvider(Effect* effect, EffectFactory* factory = nullptr);
    ~EffectProvider() override;

    int Apply(const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source, PixChannel* mask) override;
    // The effect's own environment; none for an effect without one.
    EffectEnv* GetEnv() override;
    void TakeSnapshot() override;

    Effect* GetEffect() const { return m_effect; }
    // The instance the renders run on.
    Effect* GetRenderEffect() const { return m_render.get(); }

  private:
    Effect* m_effect;
    std::unique_ptr<Effect> m_render;
};
