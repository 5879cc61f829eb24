/*
 * Parses an ini file into a vector of lines, answers lookups from those lines and writes them
 * back. Values are not stored apart: a lookup finds the section's header through an index built on
 * first use, then scans up to the next header and splits key lines as it goes. An edit that shifts
 * lines must therefore adjust the index or mark it stale. Load resets all state and notes the
 * line-break style and byte order mark that Save reproduces.
 */
#include "profiledoc.h"
#include "error.h"
#include "regularfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32
{

// The result is a view into s, so it lives no longer than the caller's text. Only spaces and tabs
// count as blanks.
std::string_view TrimBlanks(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Independent of the locale; the bytes of UTF-8 letters beyond ASCII pass unchanged, so such
// letters match only in the same case.
static char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

static std::string LowerCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

namespace
{

// A section header is any line whose first non-blank character is '['; the name runs to the first ']'.
bool ParseHeader(std::string_view line, std::string_view& name)
{
    std::string_view t = TrimBlanks(line);
    if (t.empty() || t[0] != '[')
        return false;
    t.remove_prefix(1);
    size_t close = t.find(']');
    // Text after the ']' is ignored and a missing ']' is tolerated: "[ Fonts ] x" and "[Fonts"
    // both give "Fonts".
    name = TrimBlanks(close == std::string_view::npos ? t : t.substr(0, close));
    return true;
}

// A key line holds '=' and starts with neither ';' (a comment) nor '['; keys are never empty.
bool ParseKey(std::string_view line, std::string_view& key, std::string_view& value)
{
    std::string_view t = TrimBlanks(line);
    if (t.empty() || t[0] == ';' || t[0] == '[')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    // The first '=' splits the line, so "a = b=c" gives the key "a" and the value "b=c". Both are
    // views into the line.
    key = TrimBlanks(t.substr(0, eq));
    if (key.empty())
        return false;
    value = TrimBlanks(t.substr(eq + 1));
    return true;
}

// The first spelling wins: after "Color", a later "COLOR" is not added.
void AddUnique(std::vector<std::string>& names, std::string_view name)
{
    for (const std::string& n : names)
        if (EqualNoCase(n, name))
            return;
    names.emplace_back(name);
}

// The permissions a newly created file gets: 0666 less the process's umask, read without
// changing it (umask() itself would race with other threads creating files).
mode_t NewFileMode()
{
    // Stays in force when the status file cannot be opened or has no Umask line.
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re"))
    {
        char line[256];
        while (std::fgets(line, sizeof line, f))
        {
            unsigned m;
            if (std::sscanf(line, "Umask: %o", &m) == 1)
            {
                mask = static_cast<mode_t>(m & 0777);
                break;
            }
        }
        std::fclose(f);
    }
    // A mask of 022 gives 0644.
    return 0666 & ~mask;
}

DWORD SaveError(int err)
{
    // A missing folder on the way to the file is a path error, as on Windows.
    return err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(err);
}

} // namespace

bool ProfileDoc::Load(const std::string& path, struct stat* info)
{
    // Cleared before reading, so a failed load leaves an empty document and not the previous one.
    m_lines.clear();
    m_sections.clear();
    m_indexed = false;
    m_crlf = false;
    m_bom = false;
    if (info)
        *info = {};
    std::string data;
    if (!ReadRegularFile(path, kMaxProfileFileBytes, data, nullptr, info))
        return GetLastError() == ERROR_FILE_NOT_FOUND;

    std::string_view rest(data);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
    {
        m_bom = true;
        rest.remove_prefix(3);
    }
    m_lines.reserve(static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1);
    // A final line break adds no empty line: "a\nb" and "a\nb\n" both give two lines, and Save
    // ends both with a break.
    while (!rest.empty())
    {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        // A last line may end in a carriage return alone; it ends the line there too.
        if (!line.empty() && line.back() == '\r')
        {
            line.remove_suffix(1);
            // One CR LF anywhere is enough for Save to end all lines that way.
            if (nl != std::string_view::npos)
                m_crlf = true;
        }
        m_lines.emplace_back(line);
        if (nl == std::string_view::npos)
            break;
        rest.remove_prefix(nl + 1);
    }
    return true;
}

bool ProfileDoc::Save(const std::string& path) const
{
    // Write through a symbolic link to its target rather than replacing the link itself.
    std::string target = path;
    char resolved[PATH_MAX];
    struct stat lst;
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && ::realpath(path.c_str(), resolved))
        target = resolved;

    // Used only when the target does not exist yet; otherwise the old file's permissions replace
    // it below.
    mode_t mode = NewFileMode();
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
    {
        // Renaming over a pipe or a device would put a file where the system keeps something else.
        if (!S_ISREG(st.st_mode))
        {
            SetLastError(ERROR_BAD_FILE_TYPE);
            return false;
        }
        mode = st.st_mode & 07777;
    }

    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // The temporary file must share the target's folder, because rename cannot cross file systems.
    // For "/a/b.ini" the template is "/a/.b.ini.XXXXXX".
    std::string tmp = dir + "." + base + ".XXXXXX";

    // Fills in the X's inside tmp itself, so the rename and unlink below use the real name.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
    {
        SetLastError(SaveError(errno));
        return false;
    }

    std::string out;
    if (m_bom)
        out += "\xEF\xBB\xBF";
    const char* eol = m_crlf ? "\r\n" : "\n";
    for (const std::string& line : m_lines)
    {
        out += line;
        out += eol;
    }

    bool ok = true;
    int err = 0;
    size_t done = 0;
    // A write may take fewer bytes than asked or be interrupted by a signal; done marks where to
    // go on.
    while (ok && done < out.size())
    {
        ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            ok = false;
            err = errno;
        }
        else
            done += static_cast<size_t>(n);
    }
    // mkostemp creates the file for its owner alone (0600), so the wanted permissions are set
    // before it takes the target's name.
    if (ok && ::fchmod(fd, mode) != 0)
    {
        ok = false;
        err = errno;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (ok && ::fsync(fd) != 0)
    {
        ok = false;
        err = errno;
    }
    // Closed after a failure too, but an earlier error is the one reported.
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0)
    {
        ok = false;
        err = errno;
    }
    // The target still has its old contents here, as the rename is the last step that can fail.
    if (!ok)
    {
        ::unlink(tmp.c_str());
        SetLastError(SaveError(err));
    }
    return ok;
}

// Returns the line of the first header with this name, or npos. Building the index changes mutable
// members, so even const lookups on one document must not run at the same time.
size_t ProfileDoc::FindSection(std::string_view section) const
{
    if (!m_indexed)
    {
        m_sections.clear();
        for (size_t i = 0; i < m_lines.size(); ++i)
        {
            std::string_view name;
            // emplace leaves a name already present alone, which makes the first of two equal
            // headers the one found.
            if (ParseHeader(m_lines[i], name))
                m_sections.emplace(LowerCase(name), i);
        }
        m_indexed = true;
    }
    auto it = m_sections.find(LowerCase(TrimBlanks(section)));
    return it == m_sections.end() ? npos : it->second;
}

// Call it after the line went in. With headers at 0 and 5, an insert at 3 moves the second to 6; a
// header that stood at the insert position moves as well.
void ProfileDoc::Inserted(size_t at)
{
    if (m_indexed)
        for (auto& entry : m_sections)
            if (entry.second >= at)
                ++entry.second;
}

// The erased line is a key line, so no index entry equals at; only headers below it move up.
void ProfileDoc::Erased(size_t at)
{
    if (m_indexed)
        for (auto& entry : m_sections)
            if (entry.second > at)
                --entry.second;
}

// The line after the section's last one: the next header, or the line count for the last section.
// Comments and blank lines before the next header belong to this section.
size_t ProfileDoc::SectionEnd(size_t header) const
{
    for (size_t i = header + 1; i < m_lines.size(); ++i)
    {
        std::string_view name;
        if (ParseHeader(m_lines[i], name))
            return i;
    }
    return m_lines.size();
}

size_t ProfileDoc::FindKey(size_t header, std::string_view key) const
{
    std::string_view want = TrimBlanks(key);
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
    {
        std::string_view k, v;
        if (ParseKey(m_lines[i], k, v) && EqualNoCase(k, want))
            return i;
    }
    return npos;
}

std::vector<std::string> ProfileDoc::SectionNames() const
{
    std::vector<std::string> names;
    for (const std::string& line : m_lines)
    {
        std::string_view name;
        if (ParseHeader(line, name))
            AddUnique(names, name);
    }
    return names;
}

std::vector<std::string> ProfileDoc::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    size_t header = FindSection(section);
    if (header == npos)
        return names;
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
    {
        std::string_view k, v;
        if (ParseKey(m_lines[i], k, v))
            AddUnique(names, k);
    }
    return names;
}

bool ProfileDoc::HasSection(std::string_view section) const
{
    return FindSection(section) != npos;
}

bool ProfileDoc::GetValue(std::string_view section, std::string_view key, std::string& value) const
{
    size_t header = FindSection(section);
    if (header == npos)
        return false;
    size_t line = FindKey(header, key);
    if (line == npos)
        return false;
    std::string_view k, v;
    // FindKey has already parsed this line successfully, so the result needs no check.
    ParseKey(m_lines[line], k, v);
    value.assign(v);
    return true;
}

void ProfileDoc::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    std::string_view k = TrimBlanks(key);
    size_t header = FindSection(section);
    if (header == npos)
    {
        m_lines.push_back("[" + std::string(TrimBlanks(section)) + "]");
        // FindSection has just completed the index, so a header added at the end needs only its
        // own entry.
        m_sections.emplace(LowerCase(TrimBlanks(section)), m_lines.size() - 1);
        m_lines.push_back(std::string(k) + "=" + std::string(value));
        return;
    }
    size_t line = FindKey(header, k);
    if (line != npos)
    {
        // Keep the spelling the file already uses for the key.
        std::string_view oldKey, oldValue;
        ParseKey(m_lines[line], oldKey, oldValue);
        // oldKey is a view into this very line; the new string is built in full before the line is
        // replaced. Blanks around the old '=' are not kept.
        m_lines[line] = std::string(oldKey) + "=" + std::string(value);
        return;
    }
    // Append after the section's last non-blank line, so blank lines keep separating sections.
    size_t at = SectionEnd(header);
    // With the header at 0, a key at 1, a blank at 2 and the next header at 3, the new line goes
    // in at 2. The bound stops the search right below the header when the section holds only
    // blanks.
    while (at > header + 1 && TrimBlanks(m_lines[at - 1]).empty())
        --at;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                   std::string(k) + "=" + std::string(value));
    Inserted(at);
}

void ProfileDoc::AddSection(std::string_view section)
{
    if (FindSection(section) != npos)
        return;
    m_lines.push_back("[" + std::string(TrimBlanks(section)) + "]");
    m_sections.emplace(LowerCase(TrimBlanks(section)), m_lines.size() - 1);
}

bool ProfileDoc::DeleteKey(std::string_view section, std::string_view key)
{
    size_t header = FindSection(section);
    if (header == npos)
        return false;
    size_t line = FindKey(header, key);
    if (line == npos)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(line));
    Erased(line);
    return true;
}

bool ProfileDoc::DeleteSection(std::string_view section)
{
    size_t header = FindSection(section);
    if (header == npos)
        return false;
    size_t end = SectionEnd(header);
    // Takes the header and all lines up to the next header, comments included. Only the first
    // section of this name goes.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    // A later section of the same name may now be the first: index anew.
    m_indexed = false;
    return true;
}

} // namespace win32
