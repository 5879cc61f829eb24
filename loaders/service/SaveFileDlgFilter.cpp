/*
 * Gathers the formats the service can save, then cuts the closing separator from both texts; an
 * empty text is left alone.
 */
#include "SaveFileDlgFilter.h"

#include "LoaderSrv.h"

SaveFileDlgFilter::SaveFileDlgFilter(const LoaderSrv& srv) : FileDlgFilter(srv)
{
    for (GImageFormat format : srv.GetFormats())
        if (srv.CanSave(format))
            AddFormat(format);
    if (!m_filterText.IsEmpty())
        m_filterText = m_filterText.Left(m_filterText.GetLength() - 1);
    if (!m_listText.IsEmpty())
        m_listText = m_listText.Left(m_listText.GetLength() - 1);
}
