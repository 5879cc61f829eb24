/*
 * Gathers the formats the service lists for opening and, when asked, puts two general entries
 * ahead of theirs.
 */
#include "OpenFileDlgFilter.h"

#include "LoaderSrv.h"
#include "RStr.h"

OpenFileDlgFilter::OpenFileDlgFilter(const LoaderSrv& srv, bool withGeneralEntries) : FileDlgFilter(srv)
{
    for (GImageFormat format : srv.GetFormats())
        if (srv.IsListedForOpen(format))
            AddFormat(format);
    if (!m_listText.IsEmpty())
        m_listText = m_listText.Left(m_listText.GetLength() - 1);
    // The closing separator is dropped here; the format entries are set aside because m_filterText
    // is started anew below.
    GString entries = m_filterText.IsEmpty() ? GString() : m_filterText.Left(m_filterText.GetLength() - 1);
    if (!withGeneralEntries)
    {
        m_filterText = entries;
        return;
    }
    // The patterns joined by ";" let one entry match all listed formats.
    GString patterns;
    for (GImageFormat format : *this)
    {
        if (!patterns.IsEmpty())
            patterns += ";";
        patterns += GetPattern(format);
    }
    m_filterText = LoadRStrGString(49206);
    m_filterText += "|";
    m_filterText += LoadRStrGString(49215);
    m_filterText += "|";
    m_filterText += patterns;
    if (!entries.IsEmpty())
    {
        m_filterText += "|";
        m_filterText += entries;
    }
}
