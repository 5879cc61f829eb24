// The channel swap effects: five effects without parameters that exchange or rotate red, green and
// blue of every pixel the mask lets through. The common render is here; each effect names its
// channel order.
#pragma once
#include "InternEffectNoParams.h"

constexpr EffectId kEffectIdChannelRGB2GBR = 1;
constexpr EffectId kEffectIdChannelRGB2BRG = 2;
constexpr EffectId kEffectIdChannelG2B = 3;
constexpr EffectId kEffectIdChannelR2G = 4;
constexpr EffectId kEffectIdChannelR2B = 5;

class FxChannelSwap : public InternEffectNoParams
{
  public:
    // The channels of the source that become the new red, green and blue (0 blue, 1 green, 2 red).
    struct Order
    {
        int red, green, blue;
    };

    const EffectInfo* GetInfo() const override { return &m_info; }
    // A table without entries.
    std::optional<EffectParamTable> GetParamDescriptors() override;

  protected:
    FxChannelSwap(EffectId id, const char* internalName, int nameId, Order order);
    // Always done: no progress, no cancelling.
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

  private:
    EffectInfo m_info;
    Order m_order;
};

// New red, green, blue: old blue, red, green.
class FxChannelRGB2GBR : public FxChannelSwap
{
  public:
    FxChannelRGB2GBR() : FxChannelSwap(kEffectIdChannelRGB2GBR, "RGB2GBR", 49955, {0, 2, 1}) {}
    static Effect* Create();
};

// New red, green, blue: old green, blue, red.
class FxChannelRGB2BRG : public FxChannelSwap
{
  public:
    FxChannelRGB2BRG() : FxChannelSwap(kEffectIdChannelRGB2BRG, "RGB2BRG", 49954, {1, 0, 2}) {}
    static Effect* Create();
};

class FxChannelG2B : public FxChannelSwap
{
  public:
    FxChannelG2B() : FxChannelSwap(kEffectIdChannelG2B, "G2B", 49552, {2, 0, 1}) {}
    static Effect* Create();
};

class FxChannelR2G : public FxChannelSwap
{
  public:
    FxChannelR2G() : FxChannelSwap(kEffectIdChannelR2G, "R2G", 49964, {1, 2, 0}) {}
    static Effect* Create();
};

class FxChannelR2B : public FxChannelSwap
{
  public:
    FxChannelR2B() : FxChannelSwap(kEffectIdChannelR2B, "R2B", 49963, {0, 1, 2}) {}
    static Effect* Create();
};
