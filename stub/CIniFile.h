// The setup-information file: sections and keys in file order, found without regard to (ASCII)
// case, read from a file in any of the encodings ReadTextFile knows.
#pragma once
#include "TextDecoding.h"
#include "afxwin.h"

#include <map>
#include <string>
#include <vector>

namespace cptlib
{
class CIniFile
{
  public:
    CIniFile() = default;
    // Loads the path at once; a file error leaves the object empty (no exception).
    explicit CIniFile(LPCSTR path);

    // Merges the file's keys into the sections (after removing them all when clear is set).
    // An unreadable file gives false with the system's error as the last error, or, with
    // rethrow, the file exception.
    bool Load(LPCSTR path, bool clear = true, bool rethrow = false);
    // Splits text into sections and keys, as Load does with a file's text.
    void Parse(const CString& text);

    CString GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue = "") const;
    // The value read as a decimal number; 0 when it does not begin with one, the default when
    // the key is missing or empty.
    int GetInt(LPCSTR section, LPCSTR key, int defaultValue = 0) const;
    // The section names in file order; true when there is at least one.
    bool GetSectionNames(std::vector<CString>& names) const;

    const CString& GetPath() const { return m_path; }
    TextEncoding GetEncoding() const { return m_encoding; }

  private:
    struct Section
    {
        CString name;
        std::vector<std::pair<CString, CString>> entries;
        std::map<std::string, size_t> index; // lower-case key -> entry
    };
    const Section* FindSection(LPCSTR name) const;
    void Store(const CString& section, const CString& key, const CString& value);

    CString m_path;
    TextEncoding m_encoding = TextEncodingNone;
    std::vector<Section> m_sections;
    std::map<std::string, size_t> m_index; // lower-case section name -> section
};
} // namespace cptlib
