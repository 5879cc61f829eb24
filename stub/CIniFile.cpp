/*
 * Reads INI text into sections and answers lookups by name. Load turns the file into text and
 * hands it to Parse, which passes each key to Store under the section name in force at that point.
 * Sections and entries sit in vectors that keep their order, while maps from lower-case names to
 * vector positions serve the lookups. Positions stay right when the vectors grow, but nothing may
 * be removed or reordered without rebuilding the maps.
 */
#include "CIniFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace cptlib
{
namespace
{
std::string Folded(LPCSTR text)
{
    CString s(text);
    s.MakeLower();
    return s.str();
}
} // namespace

CIniFile::CIniFile(LPCSTR path)
{
    Load(path, false, false);
}

bool CIniFile::Load(LPCSTR path, bool clear, bool rethrow)
{
    // Path and encoding are reset first and set again only once the text has been read, so after a
    // failed load they are empty. With clear, the old sections are gone even then.
    m_path.Empty();
    m_encoding = TextEncodingNone;
    if (clear)
    {
        m_sections.clear();
        m_index.clear();
    }
    CFile file;
    CFileException error;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error))
    {
        // Open was not called for a null path, so the error code has to be filled in here.
        if (!path)
            error.m_lOsError = ERROR_PATH_NOT_FOUND;
        if (rethrow)
            throw new CFileException(error.m_cause, error.m_lOsError, path);
        SetLastError(static_cast<DWORD>(error.m_lOsError));
        return false;
    }
    CString text;
    TextEncoding encoding = TextEncodingNone;
    try
    {
        if (!ReadTextFile(text, file, &encoding, 0))
            return false;
    }
    catch (CFileException* e)
    {
        // The caller then owns the exception object; without rethrow it is deleted here.
        if (rethrow)
            throw;
        SetLastError(static_cast<DWORD>(e->m_lOsError));
        e->Delete();
        return false;
    }
    m_path = path;
    m_encoding = encoding;
    Parse(text);
    return true;
}

void CIniFile::Parse(const CString& text)
{
    // Keys before the first header go into a section with an empty name.
    CString section;
    const std::string& s = text.str();
    size_t pos = 0;
    while (pos < s.size())
    {
        size_t end = s.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = s.size();
        CString line(std::string_view(s).substr(pos, end - pos));
        pos = end;
        // CR LF and LF CR are one line end each.
        if (pos < s.size())
        {
            const char first = s[pos++];
            if (pos < s.size() && (s[pos] == '\r' || s[pos] == '\n') && s[pos] != first)
                ++pos;
        }

        // Only a semicolon in the first column makes a comment: " ;a=b" is stored as key ";a".
        if (!line.IsEmpty() && line[0] == ';')
            continue;
        // Tested before the brackets, so "[a=b]" is the key "[a" with the value "b]", not a
        // header.
        const int equals = line.Find('=');
        if (equals >= 0)
        {
            CString key = line.Left(equals);
            CString value = line.Mid(equals + 1);
            key.Trim();
            value.Trim();
            // One pair of quotes is removed after trimming, so blanks inside the quotes are kept.
            // A lone quote gives an empty value.
            if (!value.IsEmpty() && value[0] == '"' && value[value.GetLength() - 1] == '"')
                value = value.GetLength() == 1 ? CString() : value.Mid(1, value.GetLength() - 2);
            Store(section, key, value);
            continue;
        }
        const int open = line.Find('[');
        const int close = line.ReverseFind(']');
        if (open >= 0 && close > open)
        {
            // A header only changes the current name; the section itself is created by its first
            // key.
            section = line.Mid(open + 1, close - open - 1);
            section.Trim();
        }
    }
}

// For a repeated key the last value wins, but the entry keeps its first position and spelling.
// Sections that recur are merged in the same way.
void CIniFile::Store(const CString& section, const CString& key, const CString& value)
{
    const std::string sectionKey = Folded(section);
    auto found = m_index.find(sectionKey);
    if (found == m_index.end())
    {
        found = m_index.emplace(sectionKey, m_sections.size()).first;
        m_sections.push_back(Section{section, {}, {}});
    }
    Section& target = m_sections[found->second];
    const std::string entryKey = Folded(key);
    auto entry = target.index.find(entryKey);
    if (entry == target.index.end())
    {
        target.index.emplace(entryKey, target.entries.size());
        target.entries.emplace_back(key, value);
    }
    else
        target.entries[entry->second].second = value;
}

const CIniFile::Section* CIniFile::FindSection(LPCSTR name) const
{
    auto found = m_index.find(Folded(name));
    return found == m_index.end() ? nullptr : &m_sections[found->second];
}

CString CIniFile::GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue) const
{
    if (const Section* s = FindSection(section))
    {
        auto entry = s->index.find(Folded(key));
        if (entry != s->index.end())
            return s->entries[entry->second].second;
    }
    // The default is for a missing key only; a key with an empty value returns empty text.
    return CString(defaultValue);
}

int CIniFile::GetInt(LPCSTR section, LPCSTR key, int defaultValue) const
{
    const CString value = GetString(section, key, "");
    if (value.IsEmpty())
        return defaultValue;
    errno = 0;
    char* end = nullptr;
    // Out-of-range text saturates in strtoll and is then clamped to int: "99999999999" gives
    // INT_MAX. "12abc" gives 12.
    const long long n = std::strtoll(value, &end, 10);
    if (end == value.GetString())
        return 0;
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

bool CIniFile::GetSectionNames(std::vector<CString>& names) const
{
    names.clear();
    for (const Section& s : m_sections)
        names.push_back(s.name);
    return !names.empty();
}
} // namespace cptlib
