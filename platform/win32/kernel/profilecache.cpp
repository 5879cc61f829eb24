/*
 * Keeps parsed ini documents in a list ordered by last use, each beside a stamp of the file it was
 * parsed from. Get compares that stamp with a fresh stat and returns the kept document or loads it
 * anew. The caller edits the document in place, then calls Save, or KeepUnsaved to put the save
 * off. Get's pointers lead into the list, so they hold only while their entry stays there.
 */
#include "profilecache.h"

#include "error.h"

#include <cerrno>
#include <ctime>
#include <iterator>
#include <sys/stat.h>

namespace win32
{

ProfileCache::ProfileCache(size_t capacity) : m_capacity(capacity == 0 ? 1 : capacity) {}

bool ProfileCache::Stamp::operator==(const Stamp& other) const
{
    if (exists != other.exists)
        return false;
    // Two missing files are equal, so an empty document is reused until its file appears.
    if (!exists)
        return true;
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

ProfileCache::Stamp ProfileCache::StampOf(const struct stat* info)
{
    Stamp stamp;
    // A file that was missing when read comes back without links.
    if (!info || info->st_nlink == 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info->st_dev;
    stamp.inode = info->st_ino;
    stamp.size = info->st_size;
    stamp.modified = info->st_mtim;
    stamp.changed = info->st_ctim;
    return stamp;
}

// False when the file can be neither looked at nor found missing: it is then read again.
bool ProfileCache::StampNow(const std::string& path, Stamp& stamp)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
    {
        stamp = StampOf(&st);
        return true;
    }
    stamp = Stamp();
    // After any other error the stamp looks like a missing file, so callers must check the result
    // before comparing.
    return errno == ENOENT || errno == ENOTDIR;
}

std::list<ProfileCache::Entry>::iterator ProfileCache::Find(const std::string& path)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->path == path)
            return it;
    return m_entries.end();
}

ProfileDoc* ProfileCache::Get(const std::string& path)
{
    auto it = Find(path);
    Stamp now;
    const bool known = StampNow(path, now);
    if (it != m_entries.end())
    {
        // Relinks the node without moving it, so the iterator and the document's address stay
        // good.
        m_entries.splice(m_entries.begin(), m_entries, it);
        if (it->unsaved || (known && it->trusted && it->stamp == now))
            return &it->doc;
        m_entries.erase(it);
    }
    Entry entry;
    entry.path = path;
    // Taken before the read: a file last changed in second 100 is trusted only when the read began
    // in second 101 or later.
    timespec start{};
    ::clock_gettime(CLOCK_REALTIME, &start);
    struct stat read;
    if (!entry.doc.Load(path, &read))
        return nullptr;
    entry.stamp = StampOf(&read);
    // Whole seconds, so that file systems with coarse timestamps are judged safely too.
    entry.trusted = !entry.stamp.exists ||
                    (entry.stamp.modified.tv_sec < start.tv_sec && entry.stamp.changed.tv_sec < start.tv_sec);
    m_entries.push_front(std::move(entry));
    // The oldest go first; unsaved ones stay, even beyond the capacity.
    for (auto old = std::prev(m_entries.end()); m_entries.size() > m_capacity && old != m_entries.begin();)
    {
        // Fetched before the erase, which invalidates old. The loop stops at the front, so the
        // entry just loaded is never dropped.
        auto before = std::prev(old);
        if (!old->unsaved)
            m_entries.erase(old);
        old = before;
    }
    return &m_entries.front().doc;
}

bool ProfileCache::Save(const std::string& path)
{
    auto it = Find(path);
    if (it == m_entries.end())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    it->unsaved = false;
    if (!it->doc.Save(path))
    {
        // Kept across the erase so the caller sees why the write failed.
        const DWORD error = GetLastError();
        m_entries.erase(it);
        SetLastError(error);
        return false;
    }
    // The write has succeeded by now; a file that cannot be stamped merely loses its cached
    // document.
    if (!StampNow(path, it->stamp) || !it->stamp.exists)
        m_entries.erase(it);
    else
        it->trusted = true;
    SetLastError(ERROR_SUCCESS);
    return true;
}

void ProfileCache::KeepUnsaved(const std::string& path)
{
    auto it = Find(path);
    if (it != m_entries.end())
        it->unsaved = true;
}

std::vector<std::string> ProfileCache::UnsavedPaths() const
{
    std::vector<std::string> paths;
    for (const Entry& entry : m_entries)
        if (entry.unsaved)
            paths.push_back(entry.path);
    return paths;
}

void ProfileCache::Clear()
{
    m_entries.clear();
}

} // namespace win32
