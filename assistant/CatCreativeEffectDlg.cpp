/*
 * Fills two link members from the template, then ties them to task pages 13 and 14, in that order
 * because BindLink dereferences them.
 */
#include "CatCreativeEffectDlg.h"

#include "GcTextLink.h"

CatCreativeEffectDlg::CatCreativeEffectDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : CategoryDlg(parent, templateName, tutor)
{
    RequireComponent("LinkRotationBlur", LinkRotationBlur);
    RequireComponent("LinkEmboss", LinkEmboss);
    BindOrThrow(templateName);
    BindLink(LinkRotationBlur, 13);
    BindLink(LinkEmboss, 14);
}
