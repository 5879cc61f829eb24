// The preview box's view of one effect. Renders never touch the effect itself, which the user
// changes in its panel meanwhile: they run on private instances of the same kind that take the
// effect's parameters at each snapshot, one per row band rendered at once. The private instances
// tell no listener and have no panel.
#pragma once
#include "EffectCallbackProvider.h"

#include <memory>
#include <vector>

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
    // Makes the missing copies (on the user-interface thread, as effects are made); fewer when the
    // factory makes no more.
    int TakeSnapshots(int copies) override;
    int ApplyCopy(int copy, const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source,
                  PixChannel* mask) override;

    Effect* GetEffect() const { return m_effect; }
    // The instance the one-band renders run on.
    Effect* GetRenderEffect() const { return m_copies.front().get(); }
    // The private instances made so far, the first being GetRenderEffect.
    int GetCopyCount() const { return int(m_copies.size()); }
    Effect* GetCopy(int copy) const { return m_copies[size_t(copy)].get(); }

  private:
    // A private instance with the effect's parameters; none when the factory makes none.
    std::unique_ptr<Effect> MakeCopy();

    Effect* m_effect;
    EffectFactory* m_factory;
    std::vector<std::unique_ptr<Effect>> m_copies;
};
