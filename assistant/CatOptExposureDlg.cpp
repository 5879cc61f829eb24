/*
 * Ties its single template link to task page 2 after BindOrThrow has filled it.
 */
#include "CatOptExposureDlg.h"

#include "GcTextLink.h"

CatOptExposureDlg::CatOptExposureDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : CategoryDlg(parent, templateName, tutor)
{
    RequireComponent("LinkOptLight", LinkOptLight);
    BindOrThrow(templateName);
    BindLink(LinkOptLight, 2);
}
