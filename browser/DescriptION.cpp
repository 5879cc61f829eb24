/*
 * Keeps the descriptions of one folder in memory as two parallel lists and writes the folder's
 * whole file anew after each change. Lookups go through SetFolder, which reads the file only when
 * another folder is asked for. Changes go through LoadForChange, which also compares the file's
 * stamp, so that entries another program has written since are read before the file is replaced.
 * Parse and Format turn the bytes into the lists and back, and Read and Write renew the stamp
 * together with them.
 */
#include "DescriptION.h"

#include "EFCreateError.h"
#include "EFOpenError.h"
#include "FileReplacement.h"
#include "GFileName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{

// Not owned: SetInstance only stores the pointer, and the destructor clears it when it points at
// the object going away.
DescriptION* g_instance = nullptr;

// Blanks and control characters that stand between a name and its description.
bool IsLeadingFiller(char c)
{
    // Unsigned, because a UTF-8 byte of 128 or more would be negative in a signed char and pass
    // for a control character.
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || u < 32 || u == 127;
}

// The text holds no NUL: the file's text ends at the first one.
GString Span(const char* begin, const char* end)
{
    return end > begin ? GString(std::string(begin, end).c_str()) : GString();
}

GString DescriptionFrom(const char* begin, const char* end)
{
    while (begin < end && IsLeadingFiller(*begin))
        ++begin;
    return Span(begin, end);
}

// Needs a line of at least one byte. Each branch adds exactly one element to both lists, which
// keeps them in step. The line "my cat.jpg" Tom, quotes included, gives the name my cat.jpg and
// the text Tom; without quotes the name ends at the first blank.
void ParseLine(const char* begin, const char* end, std::vector<GString>& names,
               std::vector<GString>& descriptions)
{
    if (*begin == '"')
    {
        const char* close = static_cast<const char*>(std::memchr(begin + 1, '"', size_t(end - begin - 1)));
        if (!close)
        {
            names.emplace_back();
            descriptions.push_back(Span(begin + 1, end));
            return;
        }
        names.push_back(Span(begin + 1, close));
        descriptions.push_back(DescriptionFrom(close + 1, end));
        return;
    }
    const char* blank = static_cast<const char*>(std::memchr(begin, ' ', size_t(end - begin)));
    if (!blank)
    {
        // Without a blank there is no name to split off, so the line is kept as text under an
        // empty name. A line Tom is written back with a blank before it, which reads again as the
        // empty name and Tom.
        names.emplace_back();
        descriptions.push_back(Span(begin, end));
        return;
    }
    names.push_back(Span(begin, blank));
    descriptions.push_back(DescriptionFrom(blank + 1, end));
}

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

// write may take fewer bytes than offered, so the loop goes on from what is done. On failure errno
// is left as write set it, for the caller's message.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

DescriptION::DescriptION() = default;

DescriptION::~DescriptION()
{
    if (g_instance == this)
        g_instance = nullptr;
}

DescriptION* DescriptION::GetInstance()
{
    return g_instance;
}

void DescriptION::SetInstance(DescriptION* store)
{
    g_instance = store;
}

GString DescriptION::StorePath() const
{
    return m_folder + FileName();
}

namespace
{

// Both parts in one number, 2 s and 5 ns giving 2000000005, so that changes within the same second
// can still be told apart.
long long Nanoseconds(const struct timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

} // namespace

DescriptION::Stamp DescriptION::StampOf(const struct stat& st)
{
    Stamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modifiedNs = Nanoseconds(st.st_mtim);
    stamp.changedNs = Nanoseconds(st.st_ctim);
    return stamp;
}

// No folder, no file or something other than a regular file gives the default stamp, the same one
// Read leaves when it finds nothing. A file missing then and now therefore counts as unchanged,
// and one that has appeared since counts as changed.
DescriptION::Stamp DescriptION::CurrentStamp() const
{
    struct stat st;
    if (m_folder.IsEmpty() || ::stat(StorePath().GetData(), &st) != 0 || !S_ISREG(st.st_mode))
        return Stamp();
    return StampOf(st);
}

bool DescriptION::SetFolder(const GString& folder)
{
    if (folder.Compare(m_folder) == 0)
        return false;
    // Set before reading: if Read throws, the folder counts as loaded with empty lists, and later
    // lookups in it find nothing instead of raising the error again.
    m_folder = folder;
    Read();
    return true;
}

bool DescriptION::Read()
{
    // Cleared before anything can fail, so that an early return or an exception never leaves the
    // previous folder's entries under the new folder.
    m_names.clear();
    m_descriptions.clear();
    m_stamp = Stamp();
    if (m_folder.IsEmpty())
        return false;
    const GString path = StorePath();
    const int fd = ::open(path.GetData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        // Saved at once, since building the message may change errno.
        const int err = errno;
        // Both mean that there is no such file. Other errors are raised, because empty lists would
        // look like a folder without descriptions.
        if (err == ENOENT || err == ENOTDIR)
            return false;
        throw EFOpenError(AnsiString("Cannot open file \"") + path.GetData() + "\". " +
                          ErrnoText(err).c_str());
    }
    struct stat st;
    // Asked of the open descriptor rather than the path, so the stamp describes the very file
    // being read even if another is renamed over it meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd); // a folder of that name holds no descriptions
        return false;
    }
    std::string bytes;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            const int err = errno;
            ::close(fd);
            throw EFOpenError(AnsiString("Cannot read file \"") + path.GetData() + "\". " +
                              ErrnoText(err).c_str());
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    Parse(bytes.data(), bytes.size(), m_names, m_descriptions);
    // The file as it was when reading began: a change made while it was read shows next time.
    m_stamp = StampOf(st);
    return true;
}

void DescriptION::Parse(const char* data, size_t size, std::vector<GString>& names,
                        std::vector<GString>& descriptions)
{
    names.clear();
    descriptions.clear();
    if (const void* nul = std::memchr(data, 0, size))
        size = static_cast<size_t>(static_cast<const char*>(nul) - data);
    const char* p = data;
    const char* end = data + size;
    while (p < end)
    {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        // An empty line holds no entry; reading goes on after it.
        if (lineEnd > p)
            ParseLine(p, lineEnd, names, descriptions);
        // CR LF is one line end, CR or LF alone another.
        p = lineEnd;
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
}

// Both lists must have the same length. A name with a blank is quoted because ParseLine would
// otherwise end it at that blank; cat.jpg with Tom becomes cat.jpg Tom and a CR LF.
std::string DescriptION::Format(const std::vector<GString>& names, const std::vector<GString>& descriptions)
{
    std::string bytes;
    for (size_t i = 0; i < names.size(); ++i)
    {
        const GString& name = names[i];
        const bool quoted = name.Find(" ") >= 0;
        if (quoted)
            bytes += '"';
        bytes.append(name.GetData(), static_cast<size_t>(name.GetLength()));
        if (quoted)
            bytes += '"';
        bytes += ' ';
        bytes.append(descriptions[i].GetData(), static_cast<size_t>(descriptions[i].GetLength()));
        bytes += "\r\n";
    }
    return bytes;
}

bool DescriptION::IsStorableName(const GString& name)
{
    if (name.IsEmpty())
        return false;
    for (int i = 0; i < name.GetLength(); ++i)
    {
        const char c = name[i];
        if (c == '"' || c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

GString DescriptION::CleanDescription(const GString& text)
{
    // Each character is replaced by itself, so a CR LF pair becomes two blanks.
    GString clean = text.Replace("\n", " ").Replace("\r", " ");
    if (clean.GetLength() <= kMaxDescription)
        return clean;
    // clean[cut] is the first byte dropped. With a two-byte character at 3799 and 3800, byte 3800
    // is a continuation byte, so cut falls to 3799 and the whole character goes.
    int cut = kMaxDescription;
    // Back off over continuation bytes so the last character stays whole.
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80)
        --cut;
    return clean.Left(cut);
}

void DescriptION::LoadForChange(const GString& folder)
{
    // When SetFolder returns true it has just read the file, so the stamps are compared only for a
    // folder that was loaded already.
    if (!SetFolder(folder) && !(CurrentStamp() == m_stamp))
        Read();
}

// The first match counts when the file lists a name twice.
int DescriptION::IndexOf(const GString& name) const
{
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i].Compare(name) == 0)
            return static_cast<int>(i);
    return -1;
}

void DescriptION::RemoveAt(int index)
{
    m_names.erase(m_names.begin() + index);
    m_descriptions.erase(m_descriptions.begin() + index);
}

// The reason comes in as text because Read may change errno. Reading again drops the change that
// did not reach the disk; if that fails too, the lists stay empty.
void DescriptION::FailWrite(const std::string& reason)
{
    const GString path = StorePath();
    try
    {
        Read();
    }
    catch (const EFOpenError&)
    {
        // The write's failure is the one to report.
    }
    throw EFCreateError(AnsiString("Cannot create file \"") + path.GetData() + "\". " + reason.c_str());
}

bool DescriptION::Write()
{
    if (m_folder.IsEmpty())
        return false;
    const GString path = StorePath();
    if (m_names.empty())
    {
        // A file that is already gone is as good as removed.
        if (::unlink(path.GetData()) != 0 && errno != ENOENT)
            FailWrite(ErrnoText(errno));
        m_stamp = Stamp();
        return true;
    }

    FileReplacement replacement(path);
    if (replacement.IsRefused())
        FailWrite("The file is read-only.");
    if (!replacement.IsValid())
        FailWrite(ErrnoText(errno));
    if (!WriteAll(replacement.GetDescriptor(), Format(m_names, m_descriptions)))
        FailWrite(ErrnoText(errno));
    if (!replacement.Commit())
        FailWrite(ErrnoText(errno));
    // The replacement is another file than the one last read; with the old stamp the next change
    // would take it for a foreign one and read it again.
    m_stamp = CurrentStamp();
    return true;
}

// Does not look at the stamp: while the folder stays loaded, another program's change shows only
// after the next reading.
GString DescriptION::GetDescription(const GString& filePath)
{
    const GFileName path(filePath);
    SetFolder(path.GetDirectory());
    const int index = IndexOf(path.GetFileName(true));
    return index < 0 ? GString() : m_descriptions[static_cast<size_t>(index)];
}

// An empty text does not remove the entry; it stays with an empty description until
// DeleteDescription takes it out.
bool DescriptION::SetDescription(const GString& filePath, const GString& text)
{
    const GFileName path(filePath);
    const GString name = path.GetFileName(true);
    if (!IsStorableName(name))
        return false;
    LoadForChange(path.GetDirectory());
    const GString clean = CleanDescription(text);
    const int index = IndexOf(name);
    if (index >= 0)
        m_descriptions[static_cast<size_t>(index)] = clean;
    else
    {
        m_names.push_back(name);
        m_descriptions.push_back(clean);
    }
    return Write();
}

bool DescriptION::MoveDescription(const GString& oldPath, const GString& newPath)
{
    const GFileName from(oldPath);
    if (!IsStorableName(GFileName(newPath).GetFileName(true)))
        return false;
    LoadForChange(from.GetDirectory());
    const int index = IndexOf(from.GetFileName(true));
    if (index < 0)
        return false;
    // A copy, since RemoveAt erases the element and SetDescription may load another folder's
    // lists.
    const GString description = m_descriptions[static_cast<size_t>(index)];
    RemoveAt(index);
    // Must come before SetDescription: a new path in another folder replaces the lists, and the
    // removal would be lost if it were not on disk by then.
    Write();
    SetDescription(newPath, description);
    return true;
}

bool DescriptION::DeleteDescription(const GString& filePath)
{
    const GFileName path(filePath);
    LoadForChange(path.GetDirectory());
    const int index = IndexOf(path.GetFileName(true));
    if (index < 0)
        return false;
    RemoveAt(index);
    return Write();
}
