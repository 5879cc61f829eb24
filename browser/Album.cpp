/*
 * Keeps a sorted set of picture paths and moves it to and from a text file with one quoted path a
 * line. Load goes through ParsePaths and Save through Format, and both drop paths that name no
 * existing regular file. Add takes only paths that survive this format. A failed save ends in
 * FailSave, which builds its message from errno, so errno must still hold the cause when it is
 * called.
 */
#include "Album.h"

#include "EFCreateError.h"
#include "EFOpenError.h"
#include "FileReplacement.h"
#include "TFileStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{

bool IsExistingFile(const std::string& path)
{
    // stat follows symbolic links, so a link to a picture counts; a folder does not.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // write may take fewer bytes than asked: if 60 of 100 go out, the next call offers the
        // remaining 40. An interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

[[noreturn]] void FailSave(const GString& fileName)
{
    throw EFCreateError(AnsiString("Cannot create file \"") + fileName.GetData() + "\". " +
                        std::strerror(errno));
}

} // namespace

Album::Album()
{
    // IndexOf searches with Find, which needs the sorted order. dupIgnore works on a sorted list
    // and lets Load add a path that stands twice in the file.
    m_paths.SetCaseSensitive(true);
    m_paths.SetDuplicates(dupIgnore);
    m_paths.SetSorted(true);
}

Album::~Album() = default;

void Album::SetFileName(const GString& fileName)
{
    // Saving comes first, while the old name is still bound. If Save throws, the album keeps that
    // name.
    if (!m_fileName.IsEmpty())
        Save();
    m_fileName = fileName;
}

bool Album::IsAlbumFileName(const GString& fileName)
{
    const int length = fileName.GetLength();
    return length >= 4 && fileName.Right(4).CompareNoCase(".plb") == 0;
}

bool Album::IsStorablePath(const GString& path)
{
    if (path.IsEmpty())
        return false;
    for (int i = 0; i < path.GetLength(); ++i)
    {
        const char c = path[i];
        // The quote ends a path and a line break ends its line, so a path holding either would
        // come back cut or not at all.
        if (c == '"' || c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

GString Album::GetPath(int index) const
{
    return GString(m_paths.GetStrings(index).c_str());
}

int Album::IndexOf(const GString& path) const
{
    int index = 0;
    // On a miss Find can leave an insertion position in index, so only its result tells whether
    // the path is there.
    return m_paths.Find(AnsiString(path.GetData()), index) ? index : -1;
}

bool Album::Add(const GString& path)
{
    if (!IsStorablePath(path) || Contains(path))
        return false;
    m_paths.Add(AnsiString(path.GetData()));
    return true;
}

bool Album::Remove(const GString& path)
{
    const int index = IndexOf(path);
    if (index < 0)
        return false;
    m_paths.Delete(index);
    return true;
}

std::vector<std::string> Album::ParsePaths(const std::string& bytes)
{
    std::vector<std::string> paths;
    size_t p = 0;
    while (p < bytes.size())
    {
        size_t end = bytes.find_first_of("\r\n", p);
        if (end == std::string::npos)
            end = bytes.size();
        const size_t open = bytes.find('"', p);
        // find looks past the line end, so both quotes are compared with end; npos fails that test
        // too. In x"a" the quotes are at 1 and 3, which yields the one character at 2. An empty
        // pair fails close > open + 1.
        if (open < end)
        {
            const size_t close = bytes.find('"', open + 1);
            if (close < end && close > open + 1)
            {
                std::string path = bytes.substr(open + 1, close - open - 1);
                if (path.find('\0') == std::string::npos)
                    paths.push_back(std::move(path));
            }
        }
        // CR, LF and CR LF each end a line; the pair is stepped over as one.
        p = end;
        if (p < bytes.size() && bytes[p] == '\r')
            ++p;
        if (p < bytes.size() && bytes[p] == '\n')
            ++p;
    }
    return paths;
}

std::string Album::Format(const std::vector<std::string>& paths)
{
    std::string bytes;
    for (const std::string& path : paths)
    {
        bytes += '"';
        bytes += path;
        bytes += "\"\r\n";
    }
    return bytes;
}

void Album::Load()
{
    std::string bytes;
    {
        // The file is opened and read before the list is cleared, so a file that cannot be opened
        // leaves the entries as they were. The inner block closes it before the list is filled.
        TFileStream file(AnsiString(m_fileName.GetData()), fmOpenRead | fmShareDenyWrite);
        char buffer[65536];
        for (;;)
        {
            const int n = file.Read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }
    m_paths.BeginUpdate();
    m_paths.Clear();
    for (const std::string& path : ParsePaths(bytes))
        if (IsExistingFile(path))
            m_paths.Add(AnsiString(path.c_str()));
    m_paths.EndUpdate();
}

void Album::Save()
{
    if (m_fileName.IsEmpty() || !IsAlbumFileName(m_fileName))
        return;
    // Only the file loses the missing paths; the list in memory keeps them.
    std::vector<std::string> existing;
    for (int i = 0; i < m_paths.GetCount(); ++i)
        if (IsExistingFile(m_paths.GetStrings(i).c_str()))
            existing.emplace_back(m_paths.GetStrings(i).c_str());
    FileReplacement replacement(m_fileName);
    if (replacement.IsRefused())
    {
        // A refusal is reported as missing permission, so errno is set for FailSave to read.
        errno = EACCES;
        FailSave(m_fileName);
    }
    // The order matters: Commit runs only after all the bytes are written, so a failed write does
    // not replace the old file.
    if (!replacement.IsValid() || !WriteAll(replacement.GetDescriptor(), Format(existing)) ||
        !replacement.Commit())
        FailSave(m_fileName);
}
