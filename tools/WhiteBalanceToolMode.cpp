#include "WhiteBalanceToolMode.h"

#include "Core.h"
#include "Effect.h"
#include "Layer.h"
#include "Picture.h"
#include "RStr.h"
#include "ToolView.h"

namespace
{
WhiteBalanceToolMode::Effects& TheEffects()
{
    static WhiteBalanceToolMode::Effects effects;
    return effects;
}

constexpr int kHintId = 50363;
} // namespace

void WhiteBalanceToolMode::SetEffects(Effects effects)
{
    TheEffects() = std::move(effects);
}

WhiteBalanceToolMode::WhiteBalanceToolMode()
{
    if (PipettePanel* panel = GetPanel())
        panel->SetSampleRange(kStartRange);
}

WhiteBalanceToolMode::~WhiteBalanceToolMode() = default;

Effect* WhiteBalanceToolMode::WhitePointEffect(ToolView* view)
{
    const BV::Picture* picture = view ? view->GetPicture() : nullptr;
    const BV::Layer* layer = picture ? picture->GetCurrentLayer() : nullptr;
    Effect* effect = layer ? layer->GetEffect() : nullptr;
    if (!effect)
        return nullptr;
    const EffectId id = effect->GetId();
    return id == kToneCurveEffect || id == kLevelsEffect ? effect : nullptr;
}

void WhiteBalanceToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture,
                                     ShiftState shift, int button)
{
    if (button != ButtonLeft && button != ButtonRight)
        return;
    // The colour where the button went up (a dragged rectangle still counts as held), not the
    // drawing colour, which only the pipette sets.
    const ShiftState held =
        IsRectangleSample() && button == ButtonLeft ? ShiftState(shift | LeftButton) : shift;
    const bool measured = Measure(view, picture, held);
    // The layer menu of the pipette's right button would stand between the pick and its use, and
    // could change the layer the white point is meant for: only the left button's release runs
    // the pipette's (which takes the rubber band away).
    if (button == ButtonLeft)
        PipetteToolMode::OnMouseUp(view, window, picture, shift, button);
    if (Effect* effect = WhitePointEffect(view); effect && measured && TheEffects().setWhitePoint)
        TheEffects().setWhitePoint(effect, GetPickedColor());
    Core::PopToolMode();
}

void WhiteBalanceToolMode::Activate(ToolView*) {}

void WhiteBalanceToolMode::Deactivate(ToolView* view)
{
    if (Effect* effect = WhitePointEffect(view); effect && TheEffects().releaseWhitePointButton)
        TheEffects().releaseWhitePointButton(effect);
}

GString WhiteBalanceToolMode::GetStatusHint() const
{
    return LoadRStrGString(kHintId);
}
