/*
 * Wraps the minizip reader: walks the entries of an archive and writes the current one to disk.
 * The order is Open, SetOutputFolder, a move to an entry, ExtractCurrentEntry to create the file,
 * then ReadChunk until it moves nothing. The current entry is a position inside the reader shared
 * by all methods, so FindEntry and GetTotalSize move it too. Failures come back as an UnzipResult
 * that tells system, runtime and archive errors apart, and file exceptions from writing are
 * converted to one.
 */
#include "CUnzipper.h"

#include "PathFunctions.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unzip.h>

namespace
{
constexpr unsigned kChunk = 65536;

unzFile Archive(void* handle)
{
    return static_cast<unzFile>(handle);
}

// Every part of a name (separated by "/").
std::vector<std::string_view> Parts(const std::string& name)
{
    // "a/b/" gives "a", "b" and an empty part, and an empty name gives one empty part, so the list
    // has at least one element. The views point into name, which must outlive them.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        parts.emplace_back(std::string_view(name).substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool TooLong(const CString& path)
{
    // PATH_MAX counts the terminator and NAME_MAX does not, hence ">=" here and ">" below.
    if (path.GetLength() >= PATH_MAX)
        return true;
    for (std::string_view part : Parts(path.str()))
        if (part.size() > NAME_MAX)
            return true;
    return false;
}

UnzipResult SystemError(DWORD code)
{
    return UnzipResult::Make(UnzipResult::System, static_cast<int>(code));
}

void SetEntryTimes(LPCSTR path, DWORD dosDateTime)
{
    // The high word is the date and the low word the time, both in local time, while files carry
    // UTC. A failure here is ignored: the file merely keeps its current times.
    FILETIME local, utc;
    if (!DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &local) ||
        !LocalFileTimeToFileTime(&local, &utc))
        return;
    HANDLE file = CreateFile(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    SetFileTime(file, &utc, nullptr, &utc);
    CloseHandle(file);
}
} // namespace

CUnzipper::CUnzipper() : m_buffer(kChunk) {}

CUnzipper::CUnzipper(LPCSTR path) : CUnzipper()
{
    // The result is dropped; after a failed open the other calls report BadZipFile, because
    // m_archive stays null.
    Open(path);
}

CUnzipper::~CUnzipper()
{
    Close();
    CloseOutput();
}

// For UNZ_ERRNO this reads errno at the moment of the call, so it must come before anything that
// can change it.
UnzipResult CUnzipper::ReaderResult(int code) const
{
    if (code == UNZ_OK)
        return UnzipResult::Ok();
    if (code == UNZ_ERRNO)
        return UnzipResult::Make(UnzipResult::Runtime, errno);
    return UnzipResult::Make(UnzipResult::Archive, code);
}

void CUnzipper::CloseOutput()
{
    // Abort closes without throwing, unlike Close, so this can be used in the destructor and in
    // error paths.
    if (m_outputFile.IsOpen())
        m_outputFile.Abort();
}

UnzipResult CUnzipper::Open(LPCSTR path)
{
    // This also forgets the output folder, so SetOutputFolder has to follow each Open.
    Close();
    if (!path || !*path)
        return SystemError(ERROR_PATH_NOT_FOUND);
    // Looked up first so that a missing file or a folder gives a system error instead of a bad
    // archive.
    const DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return SystemError(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return SystemError(ERROR_ACCESS_DENIED);
    // By the path as given: the process's current directory is not the archive's business.
    m_archive = unzOpen64(path);
    if (!m_archive)
        return UnzipResult::Make(UnzipResult::Archive, UnzipResult::BadZipFile);
    return UnzipResult::Ok();
}

UnzipResult CUnzipper::Close()
{
    m_outputFolder.Empty();
    CloseOutput();
    if (!m_archive)
        return UnzipResult::Ok();
    // The reader requires the entry to be closed before the archive.
    if (m_entryOpen)
        unzCloseCurrentFile(Archive(m_archive));
    m_entryOpen = false;
    const int rc = unzClose(Archive(m_archive));
    m_archive = nullptr;
    return ReaderResult(rc);
}

UnzipResult CUnzipper::SetOutputFolder(LPCSTR folder)
{
    // m_outputFolder changes only when the folder could be created or was accepted; after a
    // failure the earlier value stays.
    if (!cptlib::CreateFolderPath(folder))
        return SystemError(GetLastError());
    m_outputFolder = folder;
    return UnzipResult::Ok();
}

UnzipResult CUnzipper::GoToFirstEntry()
{
    if (!m_archive)
        return UnzipResult::Make(UnzipResult::Archive, UnzipResult::BadZipFile);
    unz_global_info64 global;
    if (unzGetGlobalInfo64(Archive(m_archive), &global) != UNZ_OK)
        return UnzipResult::Make(UnzipResult::Archive, UnzipResult::BadZipFile);
    // The reader would take the end record for an entry of an empty archive.
    if (global.number_entry == 0)
        return UnzipResult::Make(UnzipResult::Archive, UnzipResult::EndOfList);
    return ReaderResult(unzGoToFirstFile(Archive(m_archive)));
}

UnzipResult CUnzipper::GoToNextEntry()
{
    if (!m_archive)
        return UnzipResult::Make(UnzipResult::Archive, UnzipResult::BadZipFile);
    return ReaderResult(unzGoToNextFile(Archive(m_archive)));
}

// Ignores case and takes either slash. On success the match stays the current entry, ready for
// ExtractCurrentEntry; with several matches the first one wins. A miss gives archive code 0.
UnzipResult CUnzipper::FindEntry(LPCSTR name)
{
    if (!m_archive)
        return UnzipResult::Make(UnzipResult::Archive, UnzipResult::BadZipFile);
    CString wanted(name);
    wanted.Replace('\\', '/');
    UnzipEntryInfo info;
    for (UnzipResult r = GoToFirstEntry(); r.Succeeded(); r = GoToNextEntry())
        if (GetEntryInfo(info).Succeeded() && info.name.CompareNoCase(wanted) == 0)
            return UnzipResult::Ok();
    return UnzipResult::Make(UnzipResult::Archive, 0);
}

UnzipResult CUnzipper::GetEntryInfo(UnzipEntryInfo& info)
{
    info = UnzipEntryInfo();
    if (!m_archive)
        return UnzipResult::Make(UnzipResult::Archive, UnzipResult::BadZipFile);
    unz_file_info64 fi;
    // The first call only fetches the sizes, the length of the name among them; the second fills a
    // buffer of that length plus the terminator.
    int rc = unzGetCurrentFileInfo64(Archive(m_archive), &fi, nullptr, 0, nullptr, 0, nullptr, 0);
    if (rc != UNZ_OK)
        return ReaderResult(rc);
    // The whole stored name: a cut one could merge two entries or lose an extension.
    std::vector<char> name(fi.size_filename + 1);
    rc = unzGetCurrentFileInfo64(Archive(m_archive), &fi, name.data(), static_cast<uLong>(name.size()),
                                 nullptr, 0, nullptr, 0);
    if (rc != UNZ_OK)
        return ReaderResult(rc);
    // Built with the stored length, so a zero byte inside the name is kept and IsSafeEntryName can
    // see it.
    info.name = CString(name.data(), static_cast<int>(fi.size_filename));
    info.name.Replace('\\', '/');
    info.versionMadeBy = static_cast<DWORD>(fi.version);
    info.versionNeeded = static_cast<DWORD>(fi.version_needed);
    info.flags = static_cast<DWORD>(fi.flag);
    info.compressionMethod = static_cast<DWORD>(fi.compression_method);
    info.dosDateTime = static_cast<DWORD>(fi.dosDate);
    info.crc32 = static_cast<DWORD>(fi.crc);
    info.compressedSize = fi.compressed_size;
    info.uncompressedSize = fi.uncompressed_size;
    info.internalAttributes = static_cast<DWORD>(fi.internal_fa);
    info.externalAttributes = static_cast<DWORD>(fi.external_fa);
    // Either sign is enough: the directory attribute or a name ending in "/".
    info.isDirectory = (info.externalAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                       (!info.name.IsEmpty() && info.name[info.name.GetLength() - 1] == '/');
    return UnzipResult::Ok();
}

// Judges the text of the name alone: "/a", "C:a" and "a/../b" are refused, while "a..b" passes
// because only a whole part equal to ".." counts.
bool CUnzipper::IsSafeEntryName(const CString& name)
{
    const std::string& n = name.str();
    if (n.empty() || n.find('\0') != std::string::npos || n.find('\\') != std::string::npos || n[0] == '/')
        return false;
    const std::vector<std::string_view> parts = Parts(n);
    const std::string_view first = parts.front();
    if (first.size() >= 2 && first[1] == ':' &&
        ((first[0] >= 'A' && first[0] <= 'Z') || (first[0] >= 'a' && first[0] <= 'z')))
        return false;
    for (std::string_view part : parts)
        if (part == std::string_view(".."))
            return false;
    return true;
}

bool CUnzipper::StaysInsideFolder(const CString& folder, const CString& name)
{
    // Goes down the name one part at a time: for "a/b.txt" in "/out" it looks at "/out/a", then
    // "/out/a/b.txt". Only parts of the name are tested, so the output folder itself may be a
    // link.
    std::string path = cptlib::AddTrailingBackslash(folder).str();
    const std::vector<std::string_view> parts = Parts(name.str());
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (parts[i].empty() || parts[i] == std::string_view("."))
            continue;
        path.append(parts[i]);
        struct stat st;
        // lstat reports on the link itself; stat would follow it and hide it.
        if (lstat(path.c_str(), &st) != 0)
            return true; // nothing below exists yet, so nothing there can lead outside
        if (S_ISLNK(st.st_mode))
            return false;
        path += '/';
    }
    return true;
}

UnzipResult CUnzipper::ExtractCurrentEntry(UnzipEntryInfo& info, LPCSTR target)
{
    if (!m_archive)
        return UnzipResult::Make(UnzipResult::Archive, UnzipResult::BadZipFile);
    UnzipResult r = GetEntryInfo(info);
    if (!r.Succeeded())
        return r;
    // A given target replaces the entry's own name, so that name is not checked. Folders ignore
    // the target and are created under the output folder.
    const bool explicitTarget = target && *target && !info.isDirectory;
    if (!explicitTarget && (!IsSafeEntryName(info.name) || !StaysInsideFolder(m_outputFolder, info.name)))
        return UnzipResult::Make(UnzipResult::Archive, UnzipResult::BadZipFile);

    if (info.isDirectory)
    {
        const CString folder = cptlib::AddTrailingBackslash(m_outputFolder) + info.name;
        if (!cptlib::CreateFolderPath(folder))
            return SystemError(GetLastError());
        return UnzipResult::Ok();
    }

    // Kept for the end of the entry, when ReadChunk sets the file's times.
    m_dosDateTime = info.dosDateTime;
    const CString path =
        explicitTarget ? CString(target) : cptlib::AddTrailingBackslash(m_outputFolder) + info.name;
    // Checked before any folder is created, so an overlong path leaves nothing behind.
    if (TooLong(path))
        return SystemError(ERROR_FILENAME_EXCED_RANGE);
    const CString folder = cptlib::GetFolderPart(path);
    if (!folder.IsEmpty() && !cptlib::CreateFolderPath(folder))
        return SystemError(GetLastError());

    // An earlier entry may have been broken off with its file still open.
    CloseOutput();
    CFileException error;
    if (!m_outputFile.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error))
        return SystemError(static_cast<DWORD>(error.m_lOsError));
    m_outputPath = path;
    const int rc = unzOpenCurrentFile(Archive(m_archive));
    if (rc != UNZ_OK)
    {
        CloseOutput();
        return ReaderResult(rc);
    }
    m_entryOpen = true;
    return UnzipResult::Ok();
}

// Moves at most 64 KB per call; success with moved at 0 means the entry is finished and its file
// closed. An entry of 150,000 bytes can come as 65,536, 65,536, 18,928 and then 0. One more call
// after that fails, since no entry is open.
UnzipResult CUnzipper::ReadChunk(DWORD& moved)
{
    moved = 0;
    if (!m_archive)
        return UnzipResult::Make(UnzipResult::Archive, UnzipResult::BadZipFile);
    if (!m_outputFile.IsOpen() || !m_entryOpen)
        return SystemError(ERROR_FILE_NOT_FOUND);
    const int n = unzReadCurrentFile(Archive(m_archive), m_buffer.data(), kChunk);
    if (n > 0)
    {
        try
        {
            m_outputFile.Write(m_buffer.data(), static_cast<UINT>(n));
        }
        catch (CFileException* e)
        {
            const DWORD code = static_cast<DWORD>(e->m_lOsError);
            e->Delete();
            CloseOutput();
            unzCloseCurrentFile(Archive(m_archive));
            m_entryOpen = false;
            return SystemError(code);
        }
        moved = static_cast<DWORD>(n);
        return UnzipResult::Ok();
    }
    if (n < 0)
    {
        // Taken before the clean-up, which could change errno.
        const UnzipResult r = ReaderResult(n);
        CloseOutput();
        unzCloseCurrentFile(Archive(m_archive));
        m_entryOpen = false;
        return r;
    }

    // The entry is complete: a write error that only the close reveals still counts.
    DWORD closeError = 0;
    try
    {
        m_outputFile.Close();
    }
    catch (CFileException* e)
    {
        closeError = static_cast<DWORD>(e->m_lOsError);
        e->Delete();
        CloseOutput();
    }
    // Once all data has been read, this call also compares the checksum, so a damaged entry may
    // show up only here. Its error takes precedence over one from closing the file.
    const int rc = unzCloseCurrentFile(Archive(m_archive));
    m_entryOpen = false;
    if (rc != UNZ_OK)
        return ReaderResult(rc);
    if (closeError)
        return SystemError(closeError);
    // Must follow the close: SetEntryTimes opens the file without sharing, and later writes would
    // change the time again.
    SetEntryTimes(m_outputPath, m_dosDateTime);
    return UnzipResult::Ok();
}

// Needs a successful ExtractCurrentEntry first. Returns at the first failure or at the end of the
// entry.
UnzipResult CUnzipper::ExtractCurrentData()
{
    for (;;)
    {
        DWORD moved = 0;
        const UnzipResult r = ReadChunk(moved);
        if (!r.Succeeded() || moved == 0)
            return r;
    }
}

// Adds up the sizes recorded in the archive without unpacking anything; an archive without entries
// gives 0 and success. The walk leaves the position at the end, so callers must go to the first
// entry again before extracting.
UnzipResult CUnzipper::GetTotalSize(ULONGLONG& total)
{
    total = 0;
    UnzipResult r = GoToFirstEntry();
    if (!r.Succeeded())
        return r.IsEndOfList() ? UnzipResult::Ok() : r;
    UnzipEntryInfo info;
    for (; r.Succeeded(); r = GoToNextEntry())
    {
        const UnzipResult ir = GetEntryInfo(info);
        if (!ir.Succeeded())
            return ir;
        total += info.uncompressedSize;
    }
    return r.IsEndOfList() ? UnzipResult::Ok() : r;
}
