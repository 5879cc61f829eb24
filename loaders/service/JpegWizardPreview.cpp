/*
 * Holds the one maker in a function-local static, empty from its first use until one is set.
 */
#include "JpegWizardPreview.h"

namespace
{

JpegWizardPreview::Maker& TheMaker()
{
    static JpegWizardPreview::Maker maker;
    return maker;
}

} // namespace

void JpegWizardPreview::SetMaker(Maker maker)
{
    TheMaker() = std::move(maker);
}

const JpegWizardPreview::Maker& JpegWizardPreview::GetMaker()
{
    return TheMaker();
}
