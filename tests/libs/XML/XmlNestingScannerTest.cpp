// The depth check before parsing counts elements as the parser will see them: never fewer, even
// where quotes, comments, declarations, references or multi-byte characters hide or show tags.
#include "XmlNestingScanner.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>

namespace
{

using Result = XmlNestingScanner::Result;

// Elements nested depth deep, each named a.
std::string Nest(int depth, const std::string& inner = "x")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// How deep the parser's tree goes: the element levels it descended.
int TreeDepth(const TiXmlNode* node)
{
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        deepest = std::max(deepest, TreeDepth(child));
    return deepest + (node->ToElement() ? 1 : 0);
}

struct Case
{
    const char* what;
    std::string text;
};

// Texts small enough to parse safely, built to lead a careless count astray.
const Case kCases[] = {
    {"plain", Nest(6)},
    {"empty elements beside", "<r>" + std::string("<b/><b /><c x='1'/>") + Nest(5) + "</r>"},
    {"tags inside quoted values", "<a x=\"/>\" y='</a>'>" + Nest(5) + "</a>"},
    {"a greater-than in a value", "<a x=\"a>b\">" + Nest(4, "<b x='<c><c><c>'/>") + "</a>"},
    {"tags inside a comment", "<!-- <a><a><a> -->" + Nest(3, "<!-- </a></a> -->" + Nest(3))},
    {"tags inside CDATA", Nest(2, "<![CDATA[</a></a><a><a>]]>" + Nest(4))},
    {"a declaration's quoted value hides no tags", "<?xml version=\"1>\" <b x='?> " + Nest(7) + "'?>"},
    {"a reference that jumps over tags", Nest(1, "&#x<a b=\"x41;" + Nest(6) + "\">")},
    {"a decimal reference that jumps over tags", Nest(1, "&#<a b=\"#65;" + Nest(6) + "\">")},
    {"a reference that stops the parser", Nest(2, "&#x<a>zz;" + Nest(6))},
    {"unquoted values", "<a x=1 y=two>" + Nest(4) + "</a>"},
    {"blanks in end tags", "<a><b>" + Nest(3) + "</b ></a  >"},
    {"a wrong end tag stops the parser", "<a><b></c>" + Nest(5) + "</b></a>"},
    {"a document type with inner brackets", "<!DOCTYPE r [<!ENTITY e 'v'>]>" + Nest(5)},
    {"anything else in angle brackets", "<!DOCTYPE r><?pi <a><a> ?>" + Nest(5)},
    {"a less-than with a blank", "< a><a>" + Nest(3) + "</a>"},
    {"legacy text with high bytes",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Nest(4, "\xE9<b>\xE9 x</b>")},
    {"valid UTF-8", "\xEF\xBB\xBF" + Nest(5, "\xC3\xA9<b>\xE2\x82\xAC</b>")},
    {"names of all kinds", "<_a-b.c:d><\xC3\xA9>" + Nest(4) + "</\xC3\xA9></_a-b.c:d>"},
    {"an attribute error stops the parser", "<a><b x>" + Nest(5) + "</b></a>"},
    {"text at the top stops the parser", "text" + Nest(5)},
    {"elements side by side at the top", Nest(2) + "\n" + Nest(6) + Nest(3)},
    {"end tags at the top", "</a></a>" + Nest(4)},
};

TEST(XmlNestingScanner, CountsNoFewerLevelsThanTheParserDescends)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        TiXmlDocument doc;
        doc.Parse(c.text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        const int depth = TreeDepth(&doc);
        if (depth >= 1)
        {
            EXPECT_EQ(XmlNestingScanner::Scan(c.text, static_cast<size_t>(depth - 1)), Result::TooDeep);
        }
        EXPECT_EQ(XmlNestingScanner::Scan(c.text, static_cast<size_t>(depth)), Result::Within);
    }
}

TEST(XmlNestingScanner, RefusesDeepDocumentsWithoutDescending)
{
    EXPECT_EQ(XmlNestingScanner::Scan(Nest(200000), 256), Result::TooDeep);
    EXPECT_EQ(XmlNestingScanner::Scan(Nest(257), 256), Result::TooDeep);
    EXPECT_EQ(XmlNestingScanner::Scan(Nest(256), 256), Result::Within);
    std::string attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += "<a x=\"/>\">";
    EXPECT_EQ(XmlNestingScanner::Scan(attributes, 256), Result::TooDeep);
    EXPECT_EQ(XmlNestingScanner::Scan("", 256), Result::Within);
    EXPECT_EQ(XmlNestingScanner::Scan("<", 256), Result::Within);
}

// In a UTF-8 document the parser takes a lead byte's followers along unseen; where they are plain
// characters, a tag could hide there (or the parser read past the end): such text is refused.
TEST(XmlNestingScanner, RefusesBrokenUtf8WhereTheParserWouldSkipPlainCharacters)
{
    const Case cases[] = {
        {"a lead byte before a tag", "<?xml version=\"1.0\"?>" + Nest(2, "\xF0<a x=\"" + Nest(300) + "\">")},
        {"after a byte order mark", "\xEF\xBB\xBF" + Nest(1, "\xE2<b>")},
        {"in a quoted value", "\xEF\xBB\xBF<a x=\"\xC3\"/>"},
        {"at the very end", "\xEF\xBB\xBF<a>\xF0"},
        {"declared in any case", "<?xml encoding='utf-8'?><a>\xC3<b/></a>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(XmlNestingScanner::Scan(c.text, 256), Result::BrokenUtf8);
    }
    // Other documents take their bytes one by one, as the parser does.
    EXPECT_EQ(XmlNestingScanner::Scan("<?xml encoding='ISO-8859-1'?><a>\xC3<b/></a>", 256), Result::Within);
}

} // namespace
