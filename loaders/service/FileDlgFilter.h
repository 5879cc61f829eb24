// The file types of an open or save dialog, built from the loader service: the formats in filter
// order, the filter text the dialogs take ("description (pattern)|pattern|..."), and the list text
// (one "description (pattern)" line per format) for combo boxes indexed by list position.
#pragma once
#include "GImageFormat.h"
#include "GString.h"

class LoaderSrv;

class FileDlgFilter : public ImageFormatVector
{
  public:
    const GString& GetFilterText() const { return m_filterText; }
    const GString& GetListText() const { return m_listText; }
    // "*." and the format's extension list with every ";" turned into ";*.".
    GString GetPattern(GImageFormat format) const;
    // The position of the format in the list, or -1.
    int IndexOfFormat(GImageFormat format) const;
    // The format at a position of the list; ImageFormatNone outside it.
    GImageFormat FormatAt(int position) const;

  protected:
    explicit FileDlgFilter(const LoaderSrv& srv) : m_srv(srv) {}
    // Appends the format, its filter entry (ending in "|") and its list line (ending in a line feed).
    void AddFormat(GImageFormat format);

    const LoaderSrv& m_srv;
    GString m_filterText;
    GString m_listText;
};
