// The level-balance effect: for red, green and blue, and then for all three together (the master
// channel), an input range is stretched to an output range through a gamma curve.
#pragma once
#include "InternEffect.h"

#include <array>
#include <cstdint>

class GColor;

constexpr EffectId kEffectIdLevelBalance = 42;

class FxLevelBalance : public InternEffect
{
  public:
    // Slots of the parameter arrays.
    enum Slot : int
    {
        SlotRed = 0,
        SlotGreen,
        SlotBlue,
        SlotMaster
    };
    using Table = std::array<uint8_t, 256>;

    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Per slot (red, green, blue, master): the input range, the output range and the gamma.
    int InLow[4] = {0, 0, 0, 0};
    int InHigh[4] = {255, 255, 255, 255};
    int OutLow[4] = {0, 0, 0, 0};
    int OutHigh[4] = {255, 255, 255, 255};
    double Gamma[4] = {1.0, 1.0, 1.0, 1.0};
    // The channel the panel shows: 0 master, 1 red, 2 green, 3 blue.
    int Mode = 0;

    static constexpr double kMinGamma = 0.1;
    static constexpr double kMaxGamma = 10.0;

    // The slot the panel edits for a shown channel.
    static int SlotOfMode(int mode);
    // The level table of one slot's values. Identity values give the identity; a gamma of 0 or
    // none at all counts as 1 and others are kept within 0.1..10, so that every table is built.
    static Table BuildTable(int low, int high, int outLow, int outHigh, double gamma);
    Table BuildTable(int slot) const;

    // The picked colour becomes white: the red, green and blue input ranges end at its channels.
    void SetWhitePoint(const GColor& color);

    // The table's parameter and the levels of the four channels.
    void SaveParamsToSet(GParamSet& params) override;
    void LoadParamsFromSet(const GParamSet& params) override;
    void ResetParams() override;
    const EffectInfo* GetInfo() const override;
    bool IsNeutral() override;
    bool SetNeutralParams() override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
