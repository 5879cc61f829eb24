/*
 * Ties two template links to task pages 3 and 1, once BindOrThrow has filled both members.
 */
#include "CatOptColorDlg.h"

#include "GcTextLink.h"

CatOptColorDlg::CatOptColorDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : CategoryDlg(parent, templateName, tutor)
{
    RequireComponent("LinkOptColor", LinkOptColor);
    RequireComponent("LinkRedEyes", LinkRedEyes);
    BindOrThrow(templateName);
    BindLink(LinkOptColor, 3);
    BindLink(LinkRedEyes, 1);
}
