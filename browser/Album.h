// A named list of picture files from any folders, kept in a ".plb" file of the albums folder:
// one quoted full path a line. Every file list owns one; its path list is the set of files added
// to the list and, in album mode, what the list shows. Paths are kept as given and compared
// exactly, as the file system does.
#pragma once
#include "GString.h"
#include "TStringList.h"

#include <string>
#include <vector>

class Album
{
  public:
    Album();
    Album(const Album&) = delete;
    Album& operator=(const Album&) = delete;
    // Writes nothing: owners save before they let go of a bound album.
    ~Album();

    // Saves the album to the file it is bound to (when bound), then binds it to the path (may be
    // empty). The entries stay.
    void SetFileName(const GString& fileName);
    // Binds the album to the path without writing anything: for a bound file that was renamed,
    // whose old name must not come back.
    void Rebind(const GString& fileName) { m_fileName = fileName; }
    const GString& GetFileName() const { return m_fileName; }
    // Replaces the entries by the paths of the bound file that name existing files. EFOpenError
    // when the file cannot be opened.
    void Load();
    // Writes the entries that name existing files to the bound file; nothing when the name is
    // empty or does not end in ".plb" (in any case). The old file stays whole until the new one is
    // complete; EFCreateError when it cannot be written.
    void Save();

    // The path list: sorted, without duplicates.
    int GetCount() const { return m_paths.GetCount(); }
    GString GetPath(int index) const;
    int IndexOf(const GString& path) const;
    bool Contains(const GString& path) const { return IndexOf(path) >= 0; }
    // Adds the path; false when it is there already or cannot stand in an album file (empty, or
    // with a double quote, a line break or a NUL in it).
    bool Add(const GString& path);
    // Removes the path; false when it is not there.
    bool Remove(const GString& path);
    void Clear() { m_paths.Clear(); }
    // Brackets a series of additions.
    void BeginUpdate() { m_paths.BeginUpdate(); }
    void EndUpdate() { m_paths.EndUpdate(); }
    // The list itself, for owners that hand it on as strings.
    const TStringList& GetPaths() const { return m_paths; }

    // The ".plb" test of a file name, without regard to case.
    static bool IsAlbumFileName(const GString& fileName);
    // Whether a path can be written to an album file and read back unchanged.
    static bool IsStorablePath(const GString& path);
    // The paths of an album file's bytes, in the file's order: the text between the first two
    // double quotes of each line; lines without two quotes, empty paths and paths holding a NUL
    // are left out. Whether the files exist is not looked at here.
    static std::vector<std::string> ParsePaths(const std::string& bytes);
    // The album file's bytes for the paths.
    static std::string Format(const std::vector<std::string>& paths);

  private:
    GString m_fileName;
    TStringList m_paths;
};
