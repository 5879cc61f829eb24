// The rotation blur: every pixel becomes the mean of samples on its circle around the picture's
// centre, over a fixed angle in both directions or in one; about one sample per pixel of arc.
#pragma once
#include "InternEffect.h"

#include <memory>
#include <mutex>

class RotationSteps;

constexpr EffectId kEffectIdRotationBlur = 18;

class FxRotationBlur : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Amount, 1..100: the angle swept on each side, in steps of pi / 1600. 1 leaves the picture as
    // it is.
    int Distance = 10;
    // 0 both directions, 1 left-rotate, 2 right-rotate.
    int Mode = 0;

    const EffectInfo* GetInfo() const override;
    std::pair<int, int> GetMargin(const GPoint* size) override;
    // The step tables the last render used, kept for the next; null before the first.
    std::shared_ptr<const RotationSteps> GetStepTables();

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

  private:
    // The kept tables when they serve the angle and largest step count, or new ones that replace
    // them. Raises std::bad_alloc without memory.
    std::shared_ptr<const RotationSteps> StepsFor(float angle, int maxSteps);

    // Renders run on the user-interface and the preview threads.
    std::mutex m_stepsLock;
    std::shared_ptr<const RotationSteps> m_steps;
};
