/*
 * Pairs each effect id with the function that creates the effect, in one constant table handed out
 * as a read-only view. Nothing is created here: a caller walks the entries and calls a factory
 * when it needs one. Because the table takes the address of every Create function, linking this
 * file also pulls in the object files that define them, so the table does a second job besides
 * lookup. A new effect needs its header included above and a line in the table; without that line
 * it cannot be reached through this list, even if its code is compiled.
 */
#include "EffectTable.h"

#include "FxAddNoise.h"
#include "FxBarrelPin.h"
#include "FxBiDirSharpen.h"
#include "FxBlur.h"
#include "FxBrightContrast.h"
#include "FxBumpMap.h"
#include "FxCanvoria.h"
#include "FxChannelSwap.h"
#include "FxChromAbber.h"
#include "FxClone.h"
#include "FxColorBalance.h"
#include "FxColorGradient.h"
#include "FxColorize.h"
#include "FxConcentricWaves.h"
#include "FxConvolution.h"
#include "FxDeinterlace.h"
#include "FxDentBump.h"
#include "FxEdges.h"
#include "FxEmboss.h"
#include "FxFishEye.h"
#include "FxFlipPage.h"
#include "FxGamma.h"
#include "FxGaussBlur.h"
#include "FxGaussBlurSel.h"
#include "FxHSB.h"
#include "FxHighlight.h"
#include "FxLevelBalance.h"
#include "FxMaximum.h"
#include "FxMedian.h"
#include "FxMinimum.h"
#include "FxMotionBlur.h"
#include "FxNegative.h"
#include "FxNoiseSurp.h"
#include "FxNoiseSurpSel.h"
#include "FxPaint.h"
#include "FxPerspective.h"
#include "FxPixelize.h"
#include "FxPlanarWaves.h"
#include "FxPosterize.h"
#include "FxRGB.h"
#include "FxRandomize.h"
#include "FxRedEyesRemoval.h"
#include "FxRelief.h"
#include "FxRemoveSpots.h"
#include "FxRotationBlur.h"
#include "FxSharpen.h"
#include "FxThreshold.h"
#include "FxToneCurve.h"
#include "FxTwirl.h"
#include "FxUnsharpMask.h"
#include "FxZoomBlur.h"

namespace
{

// One line per effect, naming the factory in the effect's own file. An explicit table rather
// than registrars in each file: the linker drops object files of a static library that nothing
// references, and their registrars with them.
const EffectRegistration kLibraryEffects[] = {
    {kEffectIdChannelRGB2GBR, &FxChannelRGB2GBR::Create},
    {kEffectIdChannelRGB2BRG, &FxChannelRGB2BRG::Create},
    {kEffectIdChannelG2B, &FxChannelG2B::Create},
    {kEffectIdChannelR2G, &FxChannelR2G::Create},
    {kEffectIdChannelR2B, &FxChannelR2B::Create},
    {kEffectIdAddNoise, &FxAddNoise::Create},
    {kEffectIdPaint, &FxPaint::Create},
    {kEffectIdLevelBalance, &FxLevelBalance::Create},
    {kEffectIdColorGradient, &FxColorGradient::Create},
    {kEffectIdRGB, &FxRGB::Create},
    {kEffectIdHSB, &FxHSB::Create},
    {kEffectIdColorize, &FxColorize::Create},
    {kEffectIdColorBalance, &FxColorBalance::Create},
    {kEffectIdToneCurve, &FxToneCurve::Create},
    {kEffectIdBrightContrast, &FxBrightContrast::Create},
    {kEffectIdGamma, &FxGamma::Create},
    {kEffectIdPosterize, &FxPosterize::Create},
    {kEffectIdThreshold, &FxThreshold::Create},
    {kEffectIdNegative, &FxNegative::Create},
    {kEffectIdClone, &FxClone::Create},
    {kEffectIdRedEyesRemoval, &FxRedEyesRemoval::Create},
    {kEffectIdDeinterlace, &FxDeinterlace::Create},
    {kEffectIdRandomize, &FxRandomize::Create},
    {kEffectIdBlur, &FxBlur::Create},
    {kEffectIdGaussBlur, &FxGaussBlur::Create},
    {kEffectIdGaussBlurSel, &FxGaussBlurSel::Create},
    {kEffectIdSharpen, &FxSharpen::Create},
    {kEffectIdBiDirSharpen, &FxBiDirSharpen::Create},
    {kEffectIdUnsharpMask, &FxUnsharpMask::Create},
    {kEffectIdConvolution, &FxConvolution::Create},
    {kEffectIdEdges, &FxEdges::Create},
    {kEffectIdMotionBlur, &FxMotionBlur::Create},
    {kEffectIdRotationBlur, &FxRotationBlur::Create},
    {kEffectIdZoomBlur, &FxZoomBlur::Create},
    {kEffectIdMedian, &FxMedian::Create},
    {kEffectIdMinimum, &FxMinimum::Create},
    {kEffectIdMaximum, &FxMaximum::Create},
    {kEffectIdRemoveSpots, &FxRemoveSpots::Create},
    {kEffectIdNoiseSurp, &FxNoiseSurp::Create},
    {kEffectIdNoiseSurpSel, &FxNoiseSurpSel::Create},
    {kEffectIdBarrelPin, &FxBarrelPin::Create},
    {kEffectIdChromAbber, &FxChromAbber::Create},
    {kEffectIdFishEye, &FxFishEye::Create},
    {kEffectIdTwirl, &FxTwirl::Create},
    {kEffectIdEmboss, &FxEmboss::Create},
    {kEffectIdRelief, &FxRelief::Create},
    {kEffectIdBumpMap, &FxBumpMap::Create},
    {kEffectIdHighlight, &FxHighlight::Create},
    {kEffectIdFlipPage, &FxFlipPage::Create},
    {kEffectIdPerspective, &FxPerspective::Create},
    {kEffectIdPixelize, &FxPixelize::Create},
    {kEffectIdConcentricWaves, &FxConcentricWaves::Create},
    {kEffectIdDentBump, &FxDentBump::Create},
    {kEffectIdPlanarWaves, &FxPlanarWaves::Create},
    {kEffectIdCanvoria, &FxCanvoria::Create},
};

} // namespace

// The call to this function is what ties the effects to the program: a reference to it brings in
// this object file, and the table then brings in the effects. The entries come in the order of the
// table, which is not sorted here, so a caller looking for an id has to search or build its own
// index. Nothing here checks for an id listed twice; whoever adds a line must keep the ids
// distinct.
std::span<const EffectRegistration> GetLibraryEffects()
{
    // The view takes its length from the array, so no separate count has to be kept in step. The
    // array has static storage, so the view may be held after the call without a copy.
    return kLibraryEffects;
}
