/*
 * Converts between text/uri-list data and local paths. Reading goes line by line: filter by scheme
 * and host, cut down to the path, then decode the escapes. Writing does the reverse and escapes
 * every byte outside a fixed set of plain characters. Entries that don't fit are skipped without
 * an error, so the result may be shorter than the input or empty.
 */
#include "UriList.h"

#include <cstring>

namespace display
{
namespace
{

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The prefix must be given in lower case, as only `s` is folded.
bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Decodes %XX escapes; false for a broken escape or an encoded NUL.
bool PercentDecode(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] != '%')
        {
            out += in[i];
            continue;
        }
        // An escape cut off by the end of the string counts as broken: "%4" has no second digit,
        // so `lo` is -1. "%41" gives 4 * 16 + 1, the letter A.
        int hi = i + 1 < in.size() ? HexValue(in[i + 1]) : -1;
        int lo = i + 2 < in.size() ? HexValue(in[i + 2]) : -1;
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

} // namespace

std::vector<std::string> FilesFromUriList(const std::string& list, const std::string& hostName)
{
    std::vector<std::string> files;
    size_t pos = 0;
    while (pos < list.size())
    {
        size_t end = list.find('\n', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(pos, end - pos);
        pos = end + 1;
        // Lines end in CR LF, and the split at LF leaves the CR behind.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == '#' || !StartsWithNoCase(line, "file:"))
            continue;
        std::string rest = line.substr(5);
        if (rest.compare(0, 2, "//") == 0)
        {
            size_t slash = rest.find('/', 2);
            if (slash == std::string::npos)
                continue;
            std::string host = rest.substr(2, slash - 2);
            // Host names are compared exactly, case included. With an empty `hostName`, only an
            // empty host or "localhost" passes.
            if (!host.empty() && host != "localhost" && host != hostName)
                continue;
            rest = rest.substr(slash);
        }
        if (rest.empty() || rest[0] != '/')
            continue;
        std::string path;
        // A zero byte, escaped or not, would cut the path short wherever it goes.
        if (PercentDecode(rest, path) && path.find('\0') == std::string::npos)
            files.push_back(path);
    }
    return files;
}

std::string UriListFromFiles(const std::vector<std::string>& files)
{
    static const char* hex = "0123456789ABCDEF";
    std::string list;
    for (const std::string& f : files)
    {
        if (f.empty() || f[0] != '/')
            continue;
        list += "file://";
        for (unsigned char c : f)
        {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         std::strchr("/-_.~!$&'()*+,;=:@", c);
            // strchr also finds the terminating NUL, so a zero byte would otherwise count as
            // plain.
            if (plain && c != 0)
                list += static_cast<char>(c);
            else
            {
                list += '%';
                list += hex[c >> 4];
                list += hex[c & 15];
            }
        }
        list += "\r\n";
    }
    return list;
}

} // namespace display
