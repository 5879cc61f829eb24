/*
 * Builds the format vector, the filter text and the list text side by side, asking the loader
 * service for each format's description and extensions.
 */
#include "FileDlgFilter.h"

#include "LoaderSrv.h"

GString FileDlgFilter::GetPattern(GImageFormat format) const
{
    GString pattern("*.");
    // An extension list "jpg;jpeg" becomes "*.jpg;*.jpeg".
    pattern += m_srv.GetExtensions(format).Replace(";", ";*.");
    return pattern;
}

int FileDlgFilter::IndexOfFormat(GImageFormat format) const
{
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i] == format)
            return static_cast<int>(i);
    return -1;
}

GImageFormat FileDlgFilter::FormatAt(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= size())
        return ImageFormatNone;
    return (*this)[static_cast<std::size_t>(position)];
}

void FileDlgFilter::AddFormat(GImageFormat format)
{
    // The vector and both texts grow together, so position i is line i of the list text and entry
    // i + 1 of the filter text.
    push_back(format);
    const GString description = m_srv.GetFormatDescription(format);
    const GString pattern = GetPattern(format);
    GString line(description);
    line += " (";
    line += pattern;
    line += ")";
    m_filterText += line;
    m_filterText += "|";
    m_filterText += pattern;
    m_filterText += "|";
    m_listText += line;
    m_listText += "\n";
}
