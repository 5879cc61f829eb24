// Measures how deeply the elements of an XML text nest, the way TinyXML will read them, before
// TinyXML does: its parser descends one call per element level, so a document nested some tens of
// thousands of levels deep runs it out of stack. The scan follows the parser's own rules (where
// a tag, a comment, a quoted value or an entity ends, where it stops at an error), so a text it
// accepts cannot lead the parser deeper than it counted. Text of a UTF-8 document whose multi-byte
// sequences swallow plain characters (which the parser would skip as part of the sequence, even
// past the end of the text) is refused as well.
#pragma once
#include <cstddef>
#include <string_view>

class XmlNestingScanner
{
  public:
    enum class Result
    {
        Within,    // no deeper than the limit (or the parser stops at an error first)
        TooDeep,   // elements nest deeper than the limit
        BrokenUtf8 // a UTF-8 document holds a broken multi-byte sequence
    };

    // The text as TinyXML parses it: line breaks already made "\n", ending at its first zero byte.
    static Result Scan(std::string_view text, size_t maxDepth);
};
