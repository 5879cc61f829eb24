/*
 * Parses a file dialog's filter string into types and tests file names against their patterns.
 * Parse walks the zero-separated pairs and has SplitPatterns break up the pattern half; the
 * resulting lists are what Matches and ExtensionOf work on. Matches tries the patterns in order
 * with Wild, which does the character comparison.
 */
#include "filefilter.h"

#include <cstring>

namespace win32::dialogs
{

namespace
{

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Iterative wildcard match with one back-tracking point: linear enough for long names.
bool Wild(std::string_view name, std::string_view pattern)
{
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n])))
        {
            ++n;
            ++p;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            // The star first stands for nothing; its place and the name position are kept. On a
            // later mismatch it takes in one more character and matching resumes behind it. For
            // "a.tar.gz" and "*.gz", the try at ".t" fails and the star grows until ".gz" fits.
            starP = p++;
            starN = n;
        }
        else if (starP != std::string_view::npos)
        {
            p = starP + 1;
            n = ++starN;
        }
        else
            return false;
    }
    // Stars left over can match nothing, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

FileFilter FileFilter::Parse(const char* filter, std::size_t limit)
{
    FileFilter result;
    if (!filter)
        return result;
    std::size_t at = 0;
    auto next = [&](std::string& out) -> bool
    {
        // Searches just the part still within the limit; a piece with no zero there is dropped
        // along with its pair.
        const void* end = std::memchr(filter + at, 0, limit > at ? limit - at : 0);
        if (!end)
            return false;
        const std::size_t len = static_cast<const char*>(end) - (filter + at);
        out.assign(filter + at, len);
        at += len + 1;
        return true;
    };
    std::string description, patterns;
    // An empty description or pattern is the list's closing zero.
    while (next(description) && !description.empty() && next(patterns) && !patterns.empty())
    {
        // Patterns such as ";" are not empty text but split into none, and Matches then accepts
        // every name for that type.
        FileType type{description, SplitPatterns(patterns)};
        result.m_types.push_back(std::move(type));
    }
    return result;
}

std::size_t FileFilter::FromIndex(unsigned long index) const
{
    // An empty list also gives 0, which is then no valid entry. In a list of three, index 2 gives
    // 1 and index 4 gives 0.
    if (index == 0 || index > m_types.size())
        return 0;
    return index - 1;
}

std::vector<std::string> FileFilter::SplitPatterns(std::string_view patterns)
{
    std::vector<std::string> out;
    while (!patterns.empty())
    {
        const std::size_t semi = patterns.find(';');
        std::string_view one = Trim(patterns.substr(0, semi));
        if (!one.empty())
            out.emplace_back(one);
        if (semi == std::string_view::npos)
            break;
        patterns.remove_prefix(semi + 1);
    }
    return out;
}

bool FileFilter::Matches(std::string_view name, const std::vector<std::string>& patterns)
{
    if (patterns.empty())
        return true;
    for (const std::string& p : patterns)
    {
        // Wild would demand a dot for "*.*", so a name like "README" is let through here.
        if (p == "*.*" || p == "*")
            return true;
        if (Wild(name, p))
            return true;
    }
    return false;
}

std::string FileFilter::ExtensionOf(const FileType& type)
{
    if (type.patterns.empty())
        return {};
    const std::string& p = type.patterns.front();
    if (p.size() < 3 || p[0] != '*' || p[1] != '.')
        return {};
    const std::string ext = p.substr(2);
    // "*.jpg" gives "jpg"; "*.tar.gz" and "*.*" give nothing, because what follows the first dot
    // holds another dot or a wildcard.
    if (ext.find_first_of("*?.") != std::string::npos)
        return {};
    return ext;
}

bool FileFilter::IsPattern(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

} // namespace win32::dialogs
