// Keeps brush and paper maps once read, so that renders (the fast preview renders one row at a
// time, on worker threads) do not read and decode the same files again and again. A map is kept
// under its full path and is read again when the file's size or modification time changed.
// Safe to use from several threads at once.
#pragma once
#include "CharMap.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

class CharMapCache
{
  public:
    explicit CharMapCache(size_t capacity = 8);

    // The map of the name as CharMap(fileName, kind, mediaFolder) reads it; never null (an empty
    // map for a file that cannot be read).
    std::shared_ptr<const CharMap> Get(const GString& fileName, int kind, const GFileName& mediaFolder);
    // The map of the file at the full path.
    std::shared_ptr<const CharMap> Get(const GFileName& path);
    // Forgets every kept map (those handed out live on with their holders).
    void Clear();

  private:
    // What tells one version of a file from another; a missing file has exists false.
    struct FileStamp
    {
        bool exists = false;
        int64_t size = 0;
        int64_t modifiedNs = 0;
        uint64_t inode = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Entry
    {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<const CharMap> map;
    };

    static FileStamp StampOf(const std::string& path);

    const size_t m_capacity;
    std::mutex m_mutex;
    // Most recently used first.
    std::list<Entry> m_entries;
};
