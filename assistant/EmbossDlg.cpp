/*
 * Binds seven sliders of the template to the effect parameters numbered 21 to 27. The sliders are
 * registered first, filled by BindOrThrow and only then paired with their numbers, since the
 * members are null until that call.
 */
#include "EmbossDlg.h"

#include "GcTrackBar.h"

namespace
{
// "Gloss:" stands before "Depth:" on the page, its command after.
constexpr int kDirectionParam = 21, kInclinationParam = 22, kEnvLightParam = 23, kDepthParam = 24,
              kGlossParam = 25, kSmoothParam = 26, kMetalParam = 27;
} // namespace

EmbossDlg::EmbossDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("TbDirection", TbDirection);
    RequireComponent("TbInclination", TbInclination);
    RequireComponent("TbEnvLight", TbEnvLight);
    RequireComponent("TbGlanz", TbGlanz);
    RequireComponent("TbDepth", TbDepth);
    RequireComponent("TbSmooth", TbSmooth);
    RequireComponent("TbMetal", TbMetal);
    BindOrThrow(templateName);
    BindParamTrackBar(TbDirection, kDirectionParam);
    BindParamTrackBar(TbInclination, kInclinationParam);
    BindParamTrackBar(TbEnvLight, kEnvLightParam);
    // The numbers do not follow the order of these calls: gloss is 25 and depth 24, so numbering
    // the sliders by position would swap the two.
    BindParamTrackBar(TbGlanz, kGlossParam);
    BindParamTrackBar(TbDepth, kDepthParam);
    BindParamTrackBar(TbSmooth, kSmoothParam);
    BindParamTrackBar(TbMetal, kMetalParam);
}

EmbossDlg::~EmbossDlg() = default;
