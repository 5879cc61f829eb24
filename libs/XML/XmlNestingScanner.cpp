#include "XmlNestingScanner.h"

#include <cctype>
#include <string>
#include <vector>

namespace
{

constexpr size_t kFail = std::string_view::npos;

enum class Encoding
{
    Unknown,
    Utf8,
    Legacy
};

enum class Kind
{
    Declaration,
    Comment,
    CData,
    Unknown,
    Element
};

// One pass over the text, step by step where the parser steps. Every function returns the
// position after what it read, or kFail where the parser gives up with an error (and so reads no
// deeper).
class Scanner
{
  public:
    explicit Scanner(std::string_view text) : m_s(text) {}

    XmlNestingScanner::Result Run(size_t maxDepth);

  private:
    unsigned char At(size_t i) const { return i < m_s.size() ? static_cast<unsigned char>(m_s[i]) : 0; }
    static bool IsWhite(unsigned char c) { return std::isspace(c) || c == '\n' || c == '\r'; }
    static bool IsAlpha(unsigned char c) { return c < 127 ? std::isalpha(c) != 0 : true; }
    static bool IsAlphaNum(unsigned char c) { return c < 127 ? std::isalnum(c) != 0 : true; }
    static unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

    bool StartsWith(size_t i, std::string_view tag, bool ignoreCase) const;
    size_t SkipWhite(size_t i) const;
    size_t ReadName(size_t i) const;
    size_t ReadText(size_t i, char end);
    size_t Attribute(size_t i, std::string_view* value);
    size_t Declaration(size_t i, std::string_view* encoding);
    size_t TextNode(size_t i);
    Kind Identify(size_t i) const;
    size_t Other(Kind kind, size_t i, std::string_view* encoding);
    size_t OpenElement(size_t i, std::string_view& name, bool& empty);

    std::string_view m_s;
    Encoding m_encoding = Encoding::Unknown;
    bool m_broken = false;
};

bool Scanner::StartsWith(size_t i, std::string_view tag, bool ignoreCase) const
{
    if (i >= m_s.size() || m_s.size() - i < tag.size())
        return false;
    for (size_t k = 0; k < tag.size(); ++k)
    {
        const unsigned char a = At(i + k), b = static_cast<unsigned char>(tag[k]);
        if (ignoreCase ? Lower(a) != Lower(b) : a != b)
            return false;
    }
    return true;
}

size_t Scanner::SkipWhite(size_t i) const
{
    while (i < m_s.size())
    {
        // A UTF-8 document's byte order marks count as blanks wherever they stand.
        if (m_encoding == Encoding::Utf8 && At(i) == 0xEF &&
            ((At(i + 1) == 0xBB && At(i + 2) == 0xBF) ||
             (At(i + 1) == 0xBF && (At(i + 2) == 0xBE || At(i + 2) == 0xBF))))
        {
            i += 3;
            continue;
        }
        if (!IsWhite(At(i)))
            break;
        ++i;
    }
    return i;
}

size_t Scanner::ReadName(size_t i) const
{
    if (!(IsAlpha(At(i)) || At(i) == '_'))
        return kFail;
    while (i < m_s.size() &&
           (IsAlphaNum(At(i)) || At(i) == '_' || At(i) == '-' || At(i) == '.' || At(i) == ':'))
        ++i;
    return i;
}

// Text up to and past the end character, read as the parser reads values and element text:
// character references jump to their ';', and in a UTF-8 document a lead byte takes the bytes
// after it along.
size_t Scanner::ReadText(size_t i, char end)
{
    while (i < m_s.size() && m_s[i] != end)
    {
        const unsigned char c = At(i);
        if (m_encoding == Encoding::Utf8 && c >= 0xC0)
        {
            const size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            for (size_t k = 1; k < length; ++k)
                if (At(i + k) < 0x80)
                {
                    m_broken = true;
                    return kFail;
                }
            ++i;
            continue;
        }
        if (c == '&' && At(i + 1) == '#' && At(i + 2) != 0)
        {
            const bool hex = At(i + 2) == 'x';
            if (hex && At(i + 3) == 0)
                return kFail;
            const size_t semicolon = m_s.find(';', i + (hex ? 3 : 2));
            if (semicolon == std::string_view::npos)
                return kFail;
            // Only digits may stand between the ';' and the nearest 'x' (or '#') before it.
            for (size_t k = semicolon - 1; At(k) != (hex ? 'x' : '#'); --k)
            {
                const unsigned char d = At(k);
                const bool digit =
                    (d >= '0' && d <= '9') || (hex && ((d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F')));
                if (!digit)
                    return kFail;
            }
            i = semicolon + 1;
            continue;
        }
        ++i;
    }
    if (i >= m_s.size())
        return kFail;
    ++i;
    // The parser takes text that ends exactly at the end of the document for an error.
    return i < m_s.size() ? i : kFail;
}

size_t Scanner::Attribute(size_t i, std::string_view* value)
{
    i = SkipWhite(i);
    if (i >= m_s.size())
        return kFail;
    i = ReadName(i);
    if (i == kFail || i >= m_s.size())
        return kFail;
    i = SkipWhite(i);
    if (At(i) != '=')
        return kFail;
    i = SkipWhite(i + 1);
    if (i >= m_s.size())
        return kFail;
    const char quote = m_s[i];
    if (quote == '"' || quote == '\'')
    {
        const size_t start = i + 1;
        const size_t after = ReadText(start, quote);
        if (after != kFail && value)
            *value = m_s.substr(start, after - 1 - start);
        return after;
    }
    const size_t start = i;
    while (i < m_s.size() && !IsWhite(At(i)) && At(i) != '/' && At(i) != '>')
    {
        if (At(i) == '"' || At(i) == '\'')
            return kFail;
        ++i;
    }
    if (value)
        *value = m_s.substr(start, i - start);
    return i;
}

size_t Scanner::Declaration(size_t i, std::string_view* encoding)
{
    i += 5; // "<?xml"
    while (i < m_s.size())
    {
        if (m_s[i] == '>')
            return i + 1;
        i = SkipWhite(i);
        if (StartsWith(i, "version", true) || StartsWith(i, "standalone", true))
            i = Attribute(i, nullptr);
        else if (StartsWith(i, "encoding", true))
            i = Attribute(i, encoding);
        else
            while (i < m_s.size() && m_s[i] != '>' && !IsWhite(At(i)))
                ++i;
        if (i == kFail)
            return kFail;
    }
    return kFail;
}

// Element text up to the next '<', which it leaves to be read.
size_t Scanner::TextNode(size_t i)
{
    const size_t after = ReadText(i, '<');
    return after == kFail ? kFail : after - 1;
}

Kind Scanner::Identify(size_t i) const
{
    if (StartsWith(i, "<?xml", true))
        return Kind::Declaration;
    if (StartsWith(i, "<!--", false))
        return Kind::Comment;
    if (StartsWith(i, "<![CDATA[", false))
        return Kind::CData;
    if (StartsWith(i, "<!", false))
        return Kind::Unknown;
    if (IsAlpha(At(i + 1)) || At(i + 1) == '_')
        return Kind::Element;
    return Kind::Unknown;
}

// Everything but an element: a declaration, a comment, a CDATA section, anything else in '<' '>'.
size_t Scanner::Other(Kind kind, size_t i, std::string_view* encoding)
{
    switch (kind)
    {
    case Kind::Declaration:
        return Declaration(i, encoding);
    case Kind::Comment:
    {
        const size_t end = m_s.find("-->", i + 4);
        return end == std::string_view::npos ? m_s.size() : end + 3;
    }
    case Kind::CData:
    {
        const size_t end = m_s.find("]]>", i + 9);
        if (end == std::string_view::npos || end + 3 >= m_s.size())
            return kFail;
        return end + 3;
    }
    default:
    {
        const size_t end = m_s.find('>', i + 1);
        return end == std::string_view::npos ? m_s.size() : end + 1;
    }
    }
}

// The start tag of an element; empty tells a tag closed by "/>".
size_t Scanner::OpenElement(size_t i, std::string_view& name, bool& empty)
{
    i = SkipWhite(i + 1);
    const size_t nameEnd = ReadName(i);
    if (nameEnd == kFail || nameEnd >= m_s.size())
        return kFail;
    name = m_s.substr(i, nameEnd - i);
    i = nameEnd;
    for (;;)
    {
        i = SkipWhite(i);
        if (i >= m_s.size())
            return kFail;
        if (m_s[i] == '/')
        {
            if (At(i + 1) != '>')
                return kFail;
            empty = true;
            return i + 2;
        }
        if (m_s[i] == '>')
        {
            empty = false;
            return i + 1;
        }
        i = Attribute(i, nullptr);
        if (i == kFail || i >= m_s.size())
            return kFail;
    }
}

XmlNestingScanner::Result Scanner::Run(size_t maxDepth)
{
    using Result = XmlNestingScanner::Result;
    const auto stopped = [this] { return m_broken ? Result::BrokenUtf8 : Result::Within; };
    if (m_s.empty())
        return Result::Within;
    if (StartsWith(0, "\xEF\xBB\xBF", false))
        m_encoding = Encoding::Utf8;
    std::vector<std::string_view> open; // names of the elements whose content is being read
    size_t i = SkipWhite(0);
    while (i < m_s.size())
    {
        if (!open.empty())
        {
            if (m_s[i] != '<')
            {
                i = TextNode(i);
                if (i == kFail)
                    return stopped();
                continue;
            }
            if (StartsWith(i, "</", false))
            {
                // The end tag must name the element: "</name", blanks, ">".
                if (!StartsWith(i + 2, open.back(), false))
                    return stopped();
                i = SkipWhite(i + 2 + open.back().size());
                if (At(i) != '>')
                    return stopped();
                open.pop_back();
                i = SkipWhite(i + 1);
                continue;
            }
        }
        else if (m_s[i] != '<')
            break; // the parser takes nothing but nodes at the top
        const Kind kind = Identify(i);
        if (kind == Kind::Element)
        {
            // The parser enters an element's level as its start tag begins, empty or not.
            if (open.size() + 1 > maxDepth)
                return Result::TooDeep;
            std::string_view name;
            bool empty = false;
            i = OpenElement(i, name, empty);
            if (i == kFail)
                return stopped();
            if (!empty)
                open.push_back(name);
        }
        else
        {
            std::string_view encoding;
            i = Other(kind, i, &encoding);
            if (i == kFail)
                return stopped();
            // The first declaration at the top settles how the parser reads the rest. A value that
            // holds a reference is read strictly, as UTF-8.
            if (open.empty() && kind == Kind::Declaration && m_encoding == Encoding::Unknown)
            {
                std::string lower;
                for (char c : encoding.substr(0, 5))
                    lower += static_cast<char>(Lower(static_cast<unsigned char>(c)));
                const bool utf8 = encoding.empty() || encoding.find('&') != std::string_view::npos ||
                                  lower.rfind("utf-8", 0) == 0 || lower.rfind("utf8", 0) == 0;
                m_encoding = utf8 ? Encoding::Utf8 : Encoding::Legacy;
            }
        }
        i = SkipWhite(i);
    }
    return stopped();
}

} // namespace

XmlNestingScanner::Result XmlNestingScanner::Scan(std::string_view text, size_t maxDepth)
{
    return Scanner(text).Run(maxDepth);
}
