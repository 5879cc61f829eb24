/*
 * Holds a pending crop between Start, which shows the confirmation buttons, and Finish, which
 * removes them and, on commit, returns a crop already carried out.
 */
#include "CropModalSession.h"

#include "ActnCropPicture.h"
#include "CoreHost.h"
#include "CropArea.h"
#include "Picture.h"
#include "RStr.h"

#include <new>

CropModalSession::CropModalSession(BV::Picture* picture, CropArea* cropTool)
    : ToolModalSession(picture, LoadRStrGString(49300)), m_cropTool(cropTool)
{
}

bool CropModalSession::Start()
{
    g_coreHost.ShowOkCancel(this, LoadRStrGString(50387), LoadRStrGString(50386));
    return true;
}

PictureAction* CropModalSession::Finish(bool commit, bool)
{
    g_coreHost.HideOkCancel(this);
    if (m_cropTool)
        m_cropTool->RemoveOverlays(m_picture);
    if (!commit || !m_cropTool)
        return nullptr;
    // On a picture spanning x 0 to 100, an area from -20 to 50 is cut to 0 to 50; one wholly
    // outside becomes empty and gives no action.
    const GRect rect = m_cropTool->GetCropRect().Normalized().Intersect(m_picture->GetRect());
    if (rect.IsEmpty())
        return nullptr;
    PictureAction* action = new (std::nothrow) ActnCropPicture(m_picture, rect);
    if (action && (!action->Prepare() || !action->Toggle()))
    {
        delete action;
        action = nullptr;
    }
    return action;
}

GString CropModalSession::GetCloseQuestion() const
{
    return LoadRStrGString(50388);
}
