#include "FxPaint.h"

#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 49715;
}

Effect* FxPaint::Create()
{
    return new (std::nothrow) FxPaint();
}

GString FxPaint::GetInternalName()
{
    return GString("Paint");
}

GString FxPaint::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

int FxPaint::Render(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*)
{
    return kEffectDone;
}
