// An ini file held in memory as its lines, for the profile functions and the registry store.
// Sections and keys match without regard to ASCII case; lines the user wrote (comments, blank
// lines, lines of no section) are kept in place, and a save replaces the file atomically.
#pragma once
#include "wintypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stat;

namespace win32
{

// Settings files and registry hives are read whole; a larger file is refused rather than read.
constexpr std::uint64_t kMaxProfileFileBytes = std::uint64_t(32) << 20;

class ProfileDoc
{
  public:
    // Reads the file. A missing file gives an empty document and true; any other read error false,
    // with the last error set. Only a regular file of at most kMaxProfileFileBytes is read (see
    // regularfile.h); *info, when given, receives what the file was when read (st_nlink 0 for a
    // missing file).
    bool Load(const std::string& path, struct stat* info = nullptr);
    // Writes the document to a temporary file beside the target and renames it over the target,
    // so a crash never leaves half a file. False with the last error set on failure; a target
    // that is there but no regular file (a pipe, a device) is never replaced.
    bool Save(const std::string& path) const;

    // Section names and key names in file order. A name that occurs twice is listed once: only
    // its first occurrence is ever read or written.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    bool HasSection(std::string_view section) const;
    // The trimmed value of a key (quotes not yet stripped); false when section or key is missing.
    bool GetValue(std::string_view section, std::string_view key, std::string& value) const;

    // Replaces the key's line or appends "key=value" at the end of the section; the section is
    // appended at the end of the document when missing.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Appends an empty section when missing.
    void AddSection(std::string_view section);
    // Each returns whether something was removed.
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    bool Empty() const { return m_lines.empty(); }

  private:
    static constexpr size_t npos = static_cast<size_t>(-1);

    size_t FindSection(std::string_view section) const;
    size_t SectionEnd(size_t header) const;
    size_t FindKey(size_t header, std::string_view key) const;
    // Keeps the index right when lines are put in or taken out before the end.
    void Inserted(size_t at);
    void Erased(size_t at);

    std::vector<std::string> m_lines; // without their line breaks
    // The line of each section's first header by its name in lower case, made on first use: a
    // large file is asked for many values in a row.
    mutable std::unordered_map<std::string, size_t> m_sections;
    mutable bool m_indexed = false;
    bool m_crlf = false; // the file ended its lines with CR LF
    bool m_bom = false;  // the file began with a UTF-8 byte order mark
};

// Helpers shared with the profile functions.
std::string_view TrimBlanks(std::string_view s);
bool EqualNoCase(std::string_view a, std::string_view b);

} // namespace win32
