// The store of the one-line picture descriptions kept per folder in a "descript.ion" file: it
// caches the entries of one folder at a time and looks up, changes, moves and removes the
// description of a file by its full path. Names are kept as the file spells them and compared
// exactly, as the file system does.
#pragma once
#include "GString.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

class DescriptION
{
  public:
    // The longest description stored, in bytes; a longer one is cut on a character boundary.
    static constexpr int kMaxDescription = 3800;

    DescriptION();
    DescriptION(const DescriptION&) = delete;
    DescriptION& operator=(const DescriptION&) = delete;
    // Writes nothing: every change was written when it was made.
    ~DescriptION();

    // The program-wide store while the image browser exists; none otherwise.
    static DescriptION* GetInstance();
    static void SetInstance(DescriptION* store);

    // Loads the folder (a path ending in "/"); false and nothing done when it is the loaded one.
    // EFOpenError when its file exists but cannot be read.
    bool SetFolder(const GString& folder);
    // Reads the loaded folder's file into the lists; false (and empty lists) when there is none.
    // EFOpenError when it exists but cannot be read.
    bool Read();
    // Replaces the folder's file by the lists (removes it when they are empty); false when no
    // folder is loaded. The new file is written beside the old one and renamed over it, so a
    // failed write leaves the old file as it was: the lists are then read again from it and
    // EFCreateError is raised.
    bool Write();

    // The description of the file, empty when its folder has none for it.
    GString GetDescription(const GString& filePath);
    // Stores the text (line breaks become blanks, cut to kMaxDescription) for the file and writes
    // the folder's file. False, and nothing stored, for a name that the file cannot hold: empty,
    // or with a double quote or a line break in it.
    bool SetDescription(const GString& filePath, const GString& text);
    // Moves the description of a renamed or moved file: false when the old name has none or the
    // new name cannot be stored (then nothing changes).
    bool MoveDescription(const GString& oldPath, const GString& newPath);
    // Removes the file's entry; false when there is none.
    bool DeleteDescription(const GString& filePath);

    // The loaded folder and its entries, in the file's order.
    const GString& GetFolder() const { return m_folder; }
    int GetCount() const { return static_cast<int>(m_names.size()); }
    const GString& GetName(int index) const { return m_names[static_cast<size_t>(index)]; }
    const GString& GetText(int index) const { return m_descriptions[static_cast<size_t>(index)]; }

    // The file name of the store in each folder.
    static const char* FileName() { return "descript.ion"; }
    // The entries of a file's bytes (up to a NUL byte), in order; names and descriptions in step.
    static void Parse(const char* data, size_t size, std::vector<GString>& names,
                      std::vector<GString>& descriptions);
    // The file's bytes for the entries.
    static std::string Format(const std::vector<GString>& names, const std::vector<GString>& descriptions);
    // Whether a name can be written and read back unchanged.
    static bool IsStorableName(const GString& name);
    // The text as stored: line feeds and carriage returns become blanks, cut to kMaxDescription
    // bytes without splitting a UTF-8 character.
    static GString CleanDescription(const GString& text);

  private:
    // What the file was when the lists were read from it, to see another program's changes.
    struct Stamp
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        long long changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    GString StorePath() const;
    static Stamp StampOf(const struct stat& st);
    Stamp CurrentStamp() const;
    // Loads the path's folder and reads its file again when it changed on disk since.
    void LoadForChange(const GString& folder);
    int IndexOf(const GString& name) const;
    void RemoveAt(int index);
    // Reads the lists again after a failed write and raises the error.
    [[noreturn]] void FailWrite(const std::string& reason);

    GString m_folder;
    std::vector<GString> m_names;
    std::vector<GString> m_descriptions;
    Stamp m_stamp;
};
