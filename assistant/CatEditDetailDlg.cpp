/*
 * Connects two template links to task pages 6 and 5.
 */
#include "CatEditDetailDlg.h"

#include "GcTextLink.h"

CatEditDetailDlg::CatEditDetailDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : CategoryDlg(parent, templateName, tutor)
{
    RequireComponent("LinkExtractObjects", LinkExtractObjects);
    RequireComponent("LinkCreatePanorama", LinkCreatePanorama);
    BindOrThrow(templateName);
    // The numbers run against the order of the links: extracting objects is 6, the panorama 5.
    BindLink(LinkExtractObjects, 6);
    BindLink(LinkCreatePanorama, 5);
}
