#include "FileReplacement.h"

#include "SaveTemporaries.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileReplacement::FileReplacement(const GString& target, const std::string& preferredName)
{
    m_target = target.GetData() ? target.GetData() : "";
    if (m_target.empty())
        return;
    // Replacing a file takes only the folder's permission; a read-only file is left alone all the
    // same.
    if (IsRefusedTarget(target))
    {
        m_refused = true;
        return;
    }
    // Replace what a link points to rather than the link itself.
    struct stat st;
    if (lstat(m_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        char* resolved = realpath(m_target.c_str(), nullptr);
        if (!resolved)
            return;
        m_target = resolved;
        std::free(resolved);
    }
    if (stat(m_target.c_str(), &st) == 0)
    {
        m_targetExists = true;
        m_mode = st.st_mode & 07777;
        m_uid = st.st_uid;
        m_gid = st.st_gid;
    }
    else
    {
        const mode_t mask = umask(0);
        umask(mask);
        m_mode = 0666 & ~mask;
    }

    // Saving into a folder clears what saves killed part-way left there.
    const size_t slash = m_target.rfind('/');
    SaveTemporaries::RemoveStale(slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1));

    if (!preferredName.empty())
    {
        m_fd = open(preferredName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            m_name = preferredName;
        else if (errno != EEXIST)
            return;
    }
    if (m_fd < 0)
    {
        std::string pattern = SaveTemporaries::Template(m_target);
        m_fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd >= 0)
            m_name = pattern;
    }
}

bool FileReplacement::IsRefusedTarget(const GString& target)
{
    if (!target.GetData() || !*target.GetData())
        return false;
    struct stat st;
    if (lstat(target.GetData(), &st) != 0)
        return false;
    // A dangling link or anything but a writable regular file behind the name.
    if (stat(target.GetData(), &st) != 0)
        return true;
    return !S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           access(target.GetData(), W_OK) != 0;
}

FileReplacement::~FileReplacement()
{
    CloseDescriptor();
    if (!m_name.empty())
        unlink(m_name.c_str());
}

int FileReplacement::ReleaseDescriptor()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void FileReplacement::CloseDescriptor()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

bool FileReplacement::Commit()
{
    if (m_name.empty())
        return false;
    int fd = m_fd;
    m_fd = -1;
    if (fd < 0)
        fd = open(m_name.c_str(), O_RDWR | O_CLOEXEC);
    bool ok = fd >= 0 && fsync(fd) == 0 && fchmod(fd, mode_t(m_mode)) == 0;
    // The original's owner gets the file back where that is allowed (an administrator replacing
    // someone's file); otherwise it stays the caller's.
    if (ok && m_targetExists && fchown(fd, uid_t(m_uid), gid_t(m_gid)) != 0)
        errno = 0;
    if (fd >= 0 && close(fd) != 0)
        ok = false;
    // The new file takes the name in one step: at every moment one of the two is complete there.
    if (!ok || rename(m_name.c_str(), m_target.c_str()) != 0)
    {
        unlink(m_name.c_str());
        m_name.clear();
        return false;
    }
    m_name.clear();
    return true;
}
