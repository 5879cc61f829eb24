// The text of a rich edit control: characters (code points; a paragraph ends with '\r') each with
// a character format, the formats kept once each in a table.
#pragma once
#include "controls/richedit.h"

#include <string>
#include <string_view>
#include <vector>

namespace win32::controls
{

struct RichFormat
{
    DWORD effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    LONG height = 200; // twips
    LONG offset = 0;
    COLORREF color = 0;
    COLORREF back = 0;
    BYTE charset = 0;
    BYTE pitch = 0;
    std::string face;

    bool operator==(const RichFormat&) const = default;
    // Takes the members the record's mask names (the record's size says which members it has).
    void Apply(const CHARFORMAT2A& cf, bool second);
    // Writes every member into the record (only those its size has).
    void Write(CHARFORMAT2A& cf, bool second) const;
    // The mask bits of the members this and the other format have alike.
    DWORD Alike(const RichFormat& other) const;
};

// Reads a CHARFORMAT or CHARFORMAT2 of the caller into a whole CHARFORMAT2; false for a record
// of another size. second: the record is a CHARFORMAT2.
bool ReadCharFormat(const void* record, CHARFORMAT2A& out, bool& second);

class RichText
{
  public:
    RichText();

    int Length() const { return static_cast<int>(m_text.size()); }
    char32_t At(int pos) const { return m_text[pos]; }
    const std::u32string& Text() const { return m_text; }
    int FormatIndexAt(int pos) const { return m_format[pos]; }
    const RichFormat& Format(int index) const { return m_table[index]; }
    const RichFormat& FormatAt(int pos) const { return m_table[m_format[pos]]; }
    int FormatCount() const { return static_cast<int>(m_table.size()); }
    // The index of the format in the table, added when new.
    int Intern(const RichFormat& format);

    void Replace(int from, int to, std::u32string_view text, int format);
    // Applies the record's members to the characters in [from, to).
    void Apply(int from, int to, const CHARFORMAT2A& cf, bool second);
    // The format of the first character of [from, to) and the mask of what all of them share.
    DWORD Common(int from, int to, RichFormat& out) const;

    std::string Utf8(int from, int to) const;

  private:
    std::u32string m_text;
    std::vector<uint16_t> m_format;
    std::vector<RichFormat> m_table;
};

// Text of the program's code page (UTF-8) as characters; line breaks (CR LF, LF, CR) become '\r'
// and invalid bytes stand for themselves.
std::u32string RichFromUtf8(std::string_view text);
std::string RichToUtf8(std::u32string_view text);

} // namespace win32::controls
