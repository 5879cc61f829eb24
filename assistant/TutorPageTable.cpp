#include "TutorPageTable.h"

#include "OptColorDlg.h"
#include "OptLightDlg.h"
#include "OptSharpenDlg.h"
#include "RedEyesDlg.h"

namespace
{

template <class Page> TutorPageDlg* Create(GcContainer* parent, const char* templateName, Tutor* tutor)
{
    return new Page(parent, templateName, tutor);
}

const TutorPageEntry kPages[kTutorPageCount] = {
    {1, "TUTOR_RED_EYES", "Remove red eyes", Create<RedEyesDlg>},
    {2, "TUTOR_OPT_LIGHT", "Optimize lighting", Create<OptLightDlg>},
    {3, "TUTOR_OPT_COLOR", "Optimize color", Create<OptColorDlg>},
    {4, "TUTOR_OPT_SHARPEN", "Correct image sharpness", Create<OptSharpenDlg>},
    {5, "TUTOR_CREATE_PANORAMA", "Create panorama pictures", nullptr},
    {6, "TUTOR_EXTRACT_OBJECTS", "Isolate people/objects", nullptr},
    {7, "TUTOR_BRIGHTEN_AREAS", "Brighten areas", nullptr},
    {8, "TUTOR_REMOVE_SCRATCHES", "Remove scratches and stains", nullptr},
    {9, "TUTOR_EDIT_TITLE", "Create picture title", nullptr},
    {10, "TUTOR_CLONE", "Remove objects", nullptr},
    {11, "TUTOR_WARP", "Artistic Distortion", nullptr},
    {12, "TUTOR_CANVORIA", "Transform into painting", nullptr},
    {13, "TUTOR_ROTATION_BLUR", "Rotation effect", nullptr},
    {14, "TUTOR_EMBOSS", "Emboss", nullptr},
    {15, "TUTOR_ROTATE_PICTURE", "Rotate image", nullptr},
    {16, "TUTOR_MIRROR_PICTURE", "Mirror image", nullptr},
    {17, "TUTOR_CROP_PICTURE", "Crop image", nullptr},
    {18, "TUTOR_SCALE_PICTURE", "Scale image", nullptr},
    {19, "TUTOR_PAGE_SIZE", "Change page size", nullptr},
};

} // namespace

const TutorPageEntry* FindTutorPage(int page)
{
    if (page < 1 || page > kTutorPageCount)
        return nullptr;
    return &kPages[page - 1];
}

bool IsTutorPageBuilt(int page)
{
    const TutorPageEntry* entry = FindTutorPage(page);
    return entry && entry->create;
}
