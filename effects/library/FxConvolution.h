// The user filter: a 5 x 5 matrix of integer weights, a divisor and a bias applied to every pixel's
// neighbourhood. The panel keeps the user's saved matrices in a file of the effect user folder.
#pragma once
#include "GFileName.h"
#include "InternEffect.h"

constexpr EffectId kEffectIdConvolution = 35;

class FxConvolution : public InternEffect
{
  public:
    static constexpr int kTaps = 25;
    static constexpr int kWeightLimit = 255;
    static constexpr int kDivisorMax = 255;
    static constexpr int kBiasLimit = 255;

    // The factory of the effect table: the effect user folder of the effect service.
    static Effect* Create();

    explicit FxConvolution(const GFileName& userFolder);

    // Row by row from the top left; entry r * 5 + c weighs the pixel c - 2 right and r - 2 below.
    int Kernel[kTaps] = {};
    // 1..255; never 0.
    int Divisor = 1;
    int Bias = 0;

    const GFileName& GetUserFolder() const { return m_userFolder; }

    // The table's parameters and the kernel.
    void SaveParamsToSet(GParamSet& params) override;
    void LoadParamsFromSet(const GParamSet& params) override;
    void ResetParams() override;
    const EffectInfo* GetInfo() const override;
    // The identity: the centre weight equal to the divisor, every other weight and the bias 0.
    bool IsNeutral() override;
    bool SetNeutralParams() override;
    std::pair<int, int> GetMargin(const GPoint*) override { return {2, 2}; }

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

  private:
    GFileName m_userFolder;
};
