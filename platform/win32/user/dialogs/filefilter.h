// The file types of a file dialog: the filter string ("description", zero, "patterns", zero, ...,
// a final zero) turned into entries, the 1-based index the caller gives and gets back, and
// matching file names against an entry's patterns ("*.jpg;*.png").
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace win32::dialogs
{

struct FileType
{
    std::string description;
    std::vector<std::string> patterns;
};

class FileFilter
{
  public:
    // Reads at most `limit` characters of the string; a pair without its pattern ends the list.
    static FileFilter Parse(const char* filter, std::size_t limit = 65536);

    const std::vector<FileType>& Types() const { return m_types; }
    bool Empty() const { return m_types.empty(); }
    // The 0-based entry of a 1-based index from outside: index 0 or one past the list means the first.
    std::size_t FromIndex(unsigned long index) const;

    // Patterns separated by ";", blanks around them ignored; empty ones dropped.
    static std::vector<std::string> SplitPatterns(std::string_view patterns);
    // Whether the name matches one of the patterns ("*" and "?", ASCII case ignored; "*.*" also
    // matches names without a dot). No patterns match everything.
    static bool Matches(std::string_view name, const std::vector<std::string>& patterns);
    // The extension an entry stands for: the first pattern when it reads "*.ext" without wildcards
    // in ext; empty otherwise.
    static std::string ExtensionOf(const FileType& type);
    // Whether the text is a pattern rather than a name.
    static bool IsPattern(std::string_view text);

  private:
    std::vector<FileType> m_types;
};

} // namespace win32::dialogs
