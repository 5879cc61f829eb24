// What each kind of batch action does to a picture. Every operation changes the picture in place
// and returns 1; a step that fails (no memory for a larger canvas, an effect that cannot be made)
// leaves the picture as it was for that action, and the job goes on.
#pragma once
#include "BatchAction.h"
#include "GPoint.h"
#include "GString.h"

#include <functional>

class EffectFactory;
namespace BV
{
class Picture;
}

// The size a scale or page-size record asks of a picture of width x height, before the scale's
// enlarge and reduce limits. Keeping the aspect ratio with both sides given, the result is the
// largest size of the picture's shape within both.
GPoint BatchTargetSize(int width, int height, const BatchAction& action);

int BatchScale(BV::Picture& picture, const BatchAction& action);
int BatchPageSize(BV::Picture& picture, const BatchAction& action);
int BatchRotate(BV::Picture& picture, const BatchAction& action);
int BatchMirrorVertical(BV::Picture& picture, const BatchAction& action);
int BatchMirrorHorizontal(BV::Picture& picture, const BatchAction& action);
// Renders the record's effect with its values, mix operation and transparency over every layer.
// status is told the effect's name followed by "..." once the effect exists.
int BatchApplyEffect(BV::Picture& picture, const BatchAction& action, EffectFactory& effects,
                     const std::function<void(const GString&)>& status);
