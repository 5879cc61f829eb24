/*
 * Ties the four links of its template to task pages 9 to 12.
 */
#include "CatCreativeEditDlg.h"

#include "GcTextLink.h"

CatCreativeEditDlg::CatCreativeEditDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : CategoryDlg(parent, templateName, tutor)
{
    RequireComponent("LinkEditTitle", LinkEditTitle);
    RequireComponent("LinkClone", LinkClone);
    RequireComponent("LinkWarp", LinkWarp);
    RequireComponent("LinkCanvoria", LinkCanvoria);
    BindOrThrow(templateName);
    // BindLink writes to the link at once, so BindOrThrow must have filled the members first.
    BindLink(LinkEditTitle, 9);
    BindLink(LinkClone, 10);
    BindLink(LinkWarp, 11);
    BindLink(LinkCanvoria, 12);
}
