#include "FxPaint.h"

#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 49715;
}

FxPaint::FxPaint() = default;

Effect* FxPaint::Create()
{
    return new (std::nothrow) FxPaint();
}

FxPaint::~FxPaint() = default;

void FxPaint::SaveParamsToSet(GParamSet&) {}

void FxPaint::LoadParamsFromSet(const GParamSet&) {}

GString FxPaint::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

int FxPaint::Apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*)
{
    return 0;
}
