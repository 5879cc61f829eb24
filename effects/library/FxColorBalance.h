// Colour balance: shifts red, green and blue separately in the shadows, mid tones and lights,
// weighted per level, optionally keeping each pixel's brightness.
#pragma once
#include "InternEffect.h"

#include <cstdint>

constexpr EffectId kEffectIdColorBalance = 41;

class FxColorBalance : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Shifts, -100..100, of shadows, mid tones and lights.
    int LowRed = 0, LowGreen = 0, LowBlue = 0;
    int MedRed = 0, MedGreen = 0, MedBlue = 0;
    int HighRed = 0, HighGreen = 0, HighBlue = 0;
    bool KeepLum = false;
    // The tonal range the panel shows (0 shadows, 1 mid tones, 2 lights); not a stored parameter.
    int Range = 0;

    const EffectInfo* GetInfo() const override;
    // The panel's range goes back to the shadows with the defaults and with neutral parameters.
    void ResetParams() override;
    bool SetNeutralParams() override;

    // The weights of shadows, mid tones and lights at a level, 0..255.
    static int ShadowWeight(int level);
    static int MidWeight(int level);
    static int LightWeight(int level);
    // The lookup table of one channel from its three shifts.
    static void FillTable(uint8_t (&table)[256], int low, int med, int high);
    // The shift of a range (0..2) and channel (0 red, 1 green, 2 blue), for the panel.
    int& Shift(int range, int channel);

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
