/*
 * Supplies an effect with a factory and an info entry that draws nothing: Render reports done and
 * leaves the destination untouched.
 */
#include "FxPaint.h"

#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 49715;
const EffectInfo kInfo{kEffectIdPaint, "Paint", 0, kNameId, {}};
} // namespace

Effect* FxPaint::Create()
{
    return new (std::nothrow) FxPaint();
}

const EffectInfo* FxPaint::GetInfo() const
{
    return &kInfo;
}

int FxPaint::Render(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*)
{
    return kEffectDone;
}
