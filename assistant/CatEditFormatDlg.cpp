/*
 * Registers five links, has them filled from the template and ties them to task pages 15 to 19.
 */
#include "CatEditFormatDlg.h"

#include "GcTextLink.h"

CatEditFormatDlg::CatEditFormatDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : CategoryDlg(parent, templateName, tutor)
{
    RequireComponent("LinkRotatePicture", LinkRotatePicture);
    RequireComponent("LinkMirrorPicture", LinkMirrorPicture);
    RequireComponent("LinkCropPicture", LinkCropPicture);
    RequireComponent("LinkScalePicture", LinkScalePicture);
    RequireComponent("LinkPageSize", LinkPageSize);
    // Throws before the first BindLink call when a link is lacking, so BindLink meets no null
    // member.
    BindOrThrow(templateName);
    BindLink(LinkRotatePicture, 15);
    BindLink(LinkMirrorPicture, 16);
    BindLink(LinkCropPicture, 17);
    BindLink(LinkScalePicture, 18);
    BindLink(LinkPageSize, 19);
}
