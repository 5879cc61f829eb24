/*
 * Changes a picture according to one batch action record. Scaling and page resizing both get their
 * size from BatchTargetSize, which weighs the record's percentages or pixels against the aspect
 * ratio; scaling then applies its limits. Turning and mirroring go straight to the picture's own
 * methods. The effect operation lends one effect object to the layers in turn, making a new one
 * when a layer has refused the last.
 */
#include "BatchOperations.h"

#include "Effect.h"
#include "EffectFactory.h"
#include "GColor.h"
#include "Layer.h"
#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// 2^30 lies below the largest int, so results clamped to it convert without overflow.
constexpr int kLargest = 1 << 30;

// Held within what an int keeps: a record from a file may ask for any size.
int Round(double x)
{
    // Halves go up: 266.67 gives 267 and 2.5 gives 3. The clamp comes before the cast, because
    // converting a double beyond the int range is undefined.
    return int(std::clamp(std::floor(x + 0.5), 0.0, double(kLargest)));
}

// A negative size becomes 0, which BatchTargetSize takes as "not given".
int Side(int32_t value)
{
    return std::clamp<int32_t>(value, 0, kLargest);
}

// Integer products of sizes up to 32000 and percentages up to 8000 stay within 32 bits only
// barely; the record's values come from files, so they are taken as 64-bit.
int Percent(int size, int32_t percent)
{
    // The division drops the fraction: 50 percent of 333 is 166.
    const long long v = (long long)size * percent / 100;
    return int(std::clamp<long long>(v, 0, kLargest));
}

} // namespace

// Both W and H must be positive, as each ratio divides by one of them. A side whose value is 0
// counts as not given and starts from the picture's own size.
GPoint BatchTargetSize(int W, int H, const BatchAction& a)
{
    const bool percent = a.GetInt(BatchAction::kPercentMode) != 0;
    const int32_t pw = a.GetInt(BatchAction::kWidthPercent);
    const int32_t ph = a.GetInt(BatchAction::kHeightPercent);
    const int px = Side(a.GetInt(BatchAction::kWidthPixels));
    const int py = Side(a.GetInt(BatchAction::kHeightPixels));
    const double rw = double(W) / H;
    const double rh = double(H) / W;
    int w, h;
    bool widthGiven, heightGiven;
    int widthLimit, heightLimit;
    if (percent)
    {
        widthGiven = pw != 0;
        heightGiven = ph != 0;
        widthLimit = Percent(W, pw);
        heightLimit = Percent(H, ph);
        w = widthGiven ? widthLimit : W;
        h = heightGiven ? heightLimit : H;
    }
    else
    {
        widthGiven = px != 0;
        heightGiven = py != 0;
        widthLimit = px;
        heightLimit = py;
        w = widthGiven ? px : W;
        h = heightGiven ? py : H;
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (a.GetInt(BatchAction::kKeepAspect) != 0)
    {
        // The width leads when given. For an 800x600 picture and 400x200 pixels, h becomes 300;
        // that exceeds the limit of 200, so h drops to 200 and w is worked out again as 200 /
        // 0.75, or 267.
        if (widthGiven)
            h = Round(w / rw);
        else
            w = Round(h / rh);
        if (heightGiven && heightLimit < h)
        {
            h = heightLimit;
            w = Round(h / rh);
        }
        else if (widthGiven && widthLimit < w)
        {
            // Reached when a given width percentage comes to 0, since w was raised to 1 above; the
            // last line brings both sides back to 1.
            w = widthLimit;
            h = Round(w / rw);
        }
    }
    // The ratio can round a side to nothing: 1000x1 scaled to a width of 100 gives a height of 0,
    // raised to 1 here.
    return GPoint(std::max(w, 1), std::max(h, 1));
}

int BatchScale(BV::Picture& picture, const BatchAction& action)
{
    const int W = picture.GetWidth();
    const int H = picture.GetHeight();
    GPoint size = BatchTargetSize(W, H, action);
    // The limits hold for each side by itself: 800x600 asked for 1000x500 becomes 800x500. With
    // both limits set, the picture keeps its size.
    if (action.GetInt(BatchAction::kNoEnlarge) != 0)
    {
        size.y = std::min(size.y, H);
        size.x = std::min(size.x, W);
    }
    if (action.GetInt(BatchAction::kNoReduce) != 0)
    {
        size.y = std::max(size.y, H);
        size.x = std::max(size.x, W);
    }
    if (size.x != W || size.y != H)
        picture.Scale(size, (unsigned char)action.GetInt(BatchAction::kInterpolation));
    return 1;
}

int BatchPageSize(BV::Picture& picture, const BatchAction& action)
{
    const GPoint size = BatchTargetSize(picture.GetWidth(), picture.GetHeight(), action);
    // A value of 0x00FF8000 gives red 0, green 128 and blue 255.
    const uint32_t paper = uint32_t(action.GetInt(BatchAction::kPaperColor));
    // Red in the low byte; the paper is opaque, whatever the unused high byte holds.
    const GColor fill(uint8_t(paper), uint8_t(paper >> 8), uint8_t(paper >> 16), 255);
    picture.ResizeCanvas(size, (unsigned char)action.GetInt(BatchAction::kPlacement), fill);
    return 1;
}

int BatchRotate(BV::Picture& picture, const BatchAction& action)
{
    const int32_t degrees = action.GetInt(BatchAction::kAngle);
    // Quarter turns exactly: the free rotation's canvas loses a row or column of an odd size.
    switch (degrees)
    {
    case 0:
        break;
    case 90:
        picture.ApplyRotate90Right();
        break;
    case 180:
        picture.ApplyRotate180();
        break;
    case 270:
        picture.ApplyRotate90Left();
        break;
    default:
        // The free rotation takes radians: 45 degrees is about 0.785.
        picture.ApplyRotation(false, degrees * 3.141592653589793 / 180);
        break;
    }
    return 1;
}

int BatchMirrorVertical(BV::Picture& picture, const BatchAction&)
{
    picture.ApplyFlipVertical();
    return 1;
}

int BatchMirrorHorizontal(BV::Picture& picture, const BatchAction&)
{
    picture.ApplyFlipHorizontal();
    return 1;
}

int BatchApplyEffect(BV::Picture& picture, const BatchAction& action, EffectFactory& effects,
                     const std::function<void(const GString&)>& status)
{
    const EffectId id = action.GetEffectId();
    // A layer that refuses the effect deletes it: the next layer gets one made anew.
    auto make = [&]() -> std::unique_ptr<Effect>
    {
        std::unique_ptr<Effect> effect(effects.CreateEffect(id, true, -1));
        if (!effect)
            return nullptr;
        // An effect without a parameter table keeps the values it was created with.
        if (const std::optional<EffectParamTable> table = effect->GetParamDescriptors())
            effect->TakeDescriptorValues(action.ValuesInto(*table));
        return effect;
    };
    std::unique_ptr<Effect> effect = make();
    if (!effect)
        return 1;
    if (status)
        status(effect->GetDisplayName() + "...");
    const int count = picture.GetLayerCount();
    for (int i = 0; i < count; ++i)
    {
        BV::Layer* layer = picture.GetLayer(i);
        if (!layer)
            continue;
        if (!effect)
            effect = make();
        if (!effect)
            break;
        // The layer takes ownership during the attach and deletes a refused effect, so the
        // unique_ptr must let go first or the effect would be deleted twice.
        Effect* attached = effect.release();
        if (!layer->AttachEffect(attached, 0))
            continue; // deleted by the layer
        layer->SetFxMixTransparency(action.GetTransparency());
        layer->SetFxMixOp((signed char)action.GetMixOp());
        layer->ApplyEffectToAll();
        layer->DetachEffect(true, false, false);
        // Once detached, the effect is owned here again and serves the next layer.
        effect.reset(attached);
    }
    return 1;
}
