// The ini documents last read or written, so that a run of reads parses a file once instead of
// once a value. A document is used again while its file is the same file (device and inode) with
// the same size, modification and change times as when it was read or last saved by us; anything
// else, another program's edit or a file put in its place, makes the next use read it again.
// A file changed in the very second it was read may change again unseen within its timestamps'
// granularity, so such a document is not trusted: the next use reads the file again, until a read
// begins after the file's last change (our own saves are trusted, being ours).
// A document changed but not yet saved (a batch of writes) is neither read again nor dropped to
// make room until it is saved.
// Not locked: each user (the profile functions, the registry store) keeps its own under its lock.
#pragma once
#include "profiledoc.h"

#include <cstdint>
#include <ctime>
#include <list>
#include <string>
#include <sys/types.h>
#include <vector>

namespace win32
{

class ProfileCache
{
  public:
    // Holds the documents of at most this many files, dropping the one used longest ago.
    explicit ProfileCache(size_t capacity);

    // The file's document, read again when the file changed; a missing file gives an empty one.
    // Null, with the last error set, when the file cannot be read. The document stays valid until
    // the next call; a caller may change it and then Save it.
    ProfileDoc* Get(const std::string& path);
    // Writes the document that Get gave (changed in place) to its file and notes what the file is
    // now. On failure the document is dropped, so the next Get reads the file as it is.
    bool Save(const std::string& path);
    // The document that Get gave was changed and is to be saved later: until then Get gives it as
    // it is, whatever happens to its file.
    void KeepUnsaved(const std::string& path);
    // The files whose documents wait to be saved, the most recently used first.
    std::vector<std::string> UnsavedPaths() const;
    // Drops every document, unsaved ones too.
    void Clear();

  private:
    struct Stamp
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        std::int64_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& other) const;
    };
    struct Entry
    {
        std::string path;
        Stamp stamp;
        bool trusted = false;
        bool unsaved = false;
        ProfileDoc doc;
    };

    static Stamp StampOf(const struct stat* info);
    static bool StampNow(const std::string& path, Stamp& stamp);
    std::list<Entry>::iterator Find(const std::string& path);

    size_t m_capacity;
    std::list<Entry> m_entries; // the most recently used first
};

} // namespace win32
