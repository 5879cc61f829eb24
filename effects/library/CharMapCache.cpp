#include "CharMapCache.h"

#include <sys/stat.h>

CharMapCache::CharMapCache(size_t capacity) : m_capacity(capacity > 0 ? capacity : 1) {}

CharMapCache::FileStamp CharMapCache::StampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = int64_t(st.st_size);
    stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    stamp.inode = uint64_t(st.st_ino);
    return stamp;
}

std::shared_ptr<const CharMap> CharMapCache::Get(const GString& fileName, int kind,
                                                 const GFileName& mediaFolder)
{
    return Get(CharMap::MakePath(fileName, kind, mediaFolder));
}

std::shared_ptr<const CharMap> CharMapCache::Get(const GFileName& path)
{
    const std::string key(path.GetData(), size_t(path.GetLength()));
    const FileStamp stamp = StampOf(key);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        {
            if (it->path != key)
                continue;
            if (it->stamp == stamp)
            {
                m_entries.splice(m_entries.begin(), m_entries, it);
                return it->map;
            }
            m_entries.erase(it);
            break;
        }
    }
    // Read outside the lock: another thread asking for another file need not wait. Two threads
    // reading the same new file both read it; the later one's map is kept.
    auto map = std::make_shared<CharMap>();
    if (stamp.exists)
        map->ReadBmp(path);
    // A file changed while it was read is kept under the stamp taken before, so it is read again
    // next time rather than a half-old map kept.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    {
        if (it->path == key)
        {
            m_entries.erase(it);
            break;
        }
    }
    m_entries.push_front(Entry{key, stamp, map});
    while (m_entries.size() > m_capacity)
        m_entries.pop_back();
    return map;
}

void CharMapCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}
