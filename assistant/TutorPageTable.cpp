/*
 * Maps a page number to the template, title and factory function that build the page. The rows are
 * constant and lie in page order, so a lookup is a range check and an index, and callers get a
 * pointer into the table that they must not free. A null factory marks a page that has an entry
 * but cannot be created.
 */
#include "TutorPageTable.h"

#include "BrightenAreasDlg.h"
#include "CanvoriaDlg.h"
#include "CloneDlg.h"
#include "CropPictureDlg.h"
#include "EmbossDlg.h"
#include "ExtractObjectsDlg.h"
#include "MirrorPictureDlg.h"
#include "OptColorDlg.h"
#include "OptLightDlg.h"
#include "OptSharpenDlg.h"
#include "PageSizeDlg.h"
#include "RedEyesDlg.h"
#include "RemoveScratchesDlg.h"
#include "RotatePictureDlg.h"
#include "RotationBlurDlg.h"
#include "ScalePictureDlg.h"

namespace
{

// A constructor has no address to store, so each page class gets its own instance of this
// function, all with the one signature the table needs. The caller receives a new object.
template <class Page> TutorPageDlg* Create(GcContainer* parent, const char* templateName, Tutor* tutor)
{
    return new Page(parent, templateName, tutor);
}

// Row n - 1 must hold page n, because the lookup goes by position and never compares the page
// field.
const TutorPageEntry kPages[kTutorPageCount] = {
    {1, "TUTOR_RED_EYES", "Remove red eyes", Create<RedEyesDlg>},
    {2, "TUTOR_OPT_LIGHT", "Optimize lighting", Create<OptLightDlg>},
    {3, "TUTOR_OPT_COLOR", "Optimize color", Create<OptColorDlg>},
    {4, "TUTOR_OPT_SHARPEN", "Correct image sharpness", Create<OptSharpenDlg>},
    {5, "TUTOR_CREATE_PANORAMA", "Create panorama pictures", nullptr},
    {6, "TUTOR_EXTRACT_OBJECTS", "Isolate people/objects", Create<ExtractObjectsDlg>},
    {7, "TUTOR_BRIGHTEN_AREAS", "Brighten areas", Create<BrightenAreasDlg>},
    {8, "TUTOR_REMOVE_SCRATCHES", "Remove scratches and stains", Create<RemoveScratchesDlg>},
    {9, "TUTOR_EDIT_TITLE", "Create picture title", nullptr},
    {10, "TUTOR_CLONE", "Remove objects", Create<CloneDlg>},
    {11, "TUTOR_WARP", "Artistic Distortion", nullptr},
    {12, "TUTOR_CANVORIA", "Transform into painting", Create<CanvoriaDlg>},
    {13, "TUTOR_ROTATION_BLUR", "Rotation effect", Create<RotationBlurDlg>},
    {14, "TUTOR_EMBOSS", "Emboss", Create<EmbossDlg>},
    {15, "TUTOR_ROTATE_PICTURE", "Rotate image", Create<RotatePictureDlg>},
    {16, "TUTOR_MIRROR_PICTURE", "Mirror image", Create<MirrorPictureDlg>},
    {17, "TUTOR_CROP_PICTURE", "Crop image", Create<CropPictureDlg>},
    {18, "TUTOR_SCALE_PICTURE", "Scale image", Create<ScalePictureDlg>},
    {19, "TUTOR_PAGE_SIZE", "Change page size", Create<PageSizeDlg>},
};

} // namespace

const TutorPageEntry* FindTutorPage(int page)
{
    if (page < 1 || page > kTutorPageCount)
        return nullptr;
    // Page 1 is row 0 and page 19 is row 18.
    return &kPages[page - 1];
}

bool IsTutorPageBuilt(int page)
{
    // Page 5 has an entry but no factory, page 20 has no entry; both give false.
    const TutorPageEntry* entry = FindTutorPage(page);
    return entry && entry->create;
}
