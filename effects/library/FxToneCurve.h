// The tone-curve effect: a curve per colour channel and a master curve over all three, each a
// 256-entry table; every pixel goes through its channel's curve and then the master curve. The
// panel edits the curves freehand, as a spline through points, or as lines between points.
#pragma once
#include "CurveChannel.h"
#include "InternEffect.h"

#include <array>

class GColor;

constexpr EffectId kEffectIdToneCurve = 39;

class FxToneCurve : public InternEffect
{
  public:
    // The panel editor's modes.
    enum : int
    {
        ModeFreehand = 0,
        ModeSpline = CurveChannel::ModeSpline,
        ModeLinear = CurveChannel::ModeLinear,
    };
    // The largest "Data" a stored set may hold: four records of the most points a record takes.
    static constexpr unsigned kMaxDataSize = 4 * (260 + 8 * CurveChannel::kMaxStoredPoints);
    // The older stored form: the four tables alone, without "DataSize".
    static constexpr unsigned kTablesOnlySize = 4 * 256;

    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Master, red, green, blue.
    std::array<CurveChannel, 4> Channels{CurveChannel(0), CurveChannel(1), CurveChannel(2), CurveChannel(3)};
    // The panel editor's mode, 0..2.
    int Mode = ModeSpline;

    // The master curve the identity, and each colour's picked level (its high byte) made white.
    void SetWhitePoint(const GColor& colour);

    // The table's parameter and the curves of the four channels.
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
