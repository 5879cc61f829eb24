/*
 * Ties three template links to task pages 4, 7 and 8.
 */
#include "CatOptExtendedDlg.h"

#include "GcTextLink.h"

CatOptExtendedDlg::CatOptExtendedDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : CategoryDlg(parent, templateName, tutor)
{
    // Only registers the name with its member; BindOrThrow stores the link there.
    RequireComponent("LinkOptSharpen", LinkOptSharpen);
    RequireComponent("LinkBrightenAreas", LinkBrightenAreas);
    RequireComponent("LinkRemoveScratches", LinkRemoveScratches);
    BindOrThrow(templateName);
    BindLink(LinkOptSharpen, 4);
    BindLink(LinkBrightenAreas, 7);
    BindLink(LinkRemoveScratches, 8);
}
