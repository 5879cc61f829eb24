/*
 * Loads an XML file into a TinyXML document and looks up single values in it by path. Load reads
 * the whole file, normalises the line breaks, checks nesting and encoding and only then parses;
 * its failures end in Fail, which traces and throws. The getters go through the text form of
 * GetValue, which falls back to a default when FindValue finds nothing.
 */
#include "PathAccessXmlDoc.h"

#include "RStr.h"
#include "XmlNestingScanner.h"
#include "error.h"
#include "regularfile.h"

#include <string>

namespace
{

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// The text the path leads to, or null. The pointer lives as long as the document is unchanged.
const char* FindValue(const TiXmlNode& document, const GString& path)
{
    // Colons step down through elements, and a dot in the last name picks an attribute:
    // "Skin:Window.width" enters Skin and reads width from its Window, while "Skin:Window" reads
    // the content of Window.
    const GStringVector names = path.Split(":");
    if (names.empty())
        return nullptr;
    const TiXmlNode* node = &document;
    for (size_t i = 0; i + 1 < names.size(); ++i)
    {
        // Among siblings of the same name the first one is taken.
        node = node->FirstChild(names[i].GetData());
        if (!node)
            return nullptr;
    }

    const GStringVector parts = names.back().Split(".");
    if (parts.size() == 1)
    {
        const TiXmlNode* child = node->FirstChild(parts[0].GetData());
        // An element without content has no value: the path counts as not found.
        const TiXmlNode* content = child ? child->FirstChild() : nullptr;
        // For a text node the value is the text itself.
        return content ? content->Value() : nullptr;
    }
    if (parts.size() == 2)
    {
        const TiXmlNode* child = node->FirstChild(parts[0].GetData());
        // The name lookup matches nodes of other kinds too, such as a comment with that text; only
        // an element has attributes.
        const TiXmlElement* element = child ? child->ToElement() : nullptr;
        return element ? element->Attribute(parts[1].GetData()) : nullptr;
    }
    // Two or more dots in the last name, as in "a.b.c", lead nowhere.
    return nullptr;
}

} // namespace

PathAccessXmlDoc::PathAccessXmlDoc(const GString& fileName)
{
    Load(fileName, MissingFile::Raise);
}

PathAccessXmlDoc::PathAccessXmlDoc(const GString& fileName, MissingFile missing)
{
    Load(fileName, missing);
}

PathAccessXmlDoc::~PathAccessXmlDoc() = default;

void PathAccessXmlDoc::Load(const GString& fileName, MissingFile missing)
{
    const std::string path(fileName.GetData(), static_cast<size_t>(fileName.GetLength()));
    SetValue(path.c_str());
    Clear();
    location.Clear();

    std::string text, why;
    if (!win32::ReadRegularFile(path, kMaxFileBytes, text, &why))
    {
        // Only this error code counts as a missing file; other failures raise even with
        // MissingFile::Empty. The document was cleared above, so after this return the getters
        // answer with their defaults.
        if (GetLastError() == ERROR_FILE_NOT_FOUND && missing == MissingFile::Empty)
            return;
        // Must come before ComposeErrorText, which reads the error from the document.
        SetError(TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        if (why.empty())
            why = Quoted(path) + " is missing";
        Fail(why, ComposeErrorText(*this));
    }

    // As the parser's own file reading does: every line break becomes "\n", and the text ends at
    // its first zero byte.
    std::string normal;
    normal.reserve(text.size());
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i)
    {
        if (text[i] != '\r')
            normal += text[i];
        else
        {
            normal += '\n';
            // Skips the second half of a pair, so "a\r\nb\rc" becomes "a\nb\nc" and not a text
            // with an extra line.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
    }
    // Also true for a file that starts with a zero byte.
    if (normal.empty())
    {
        SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        Fail(Quoted(path) + " is empty", ComposeErrorText(*this));
    }

    // The parser descends once a level: a document nested thousands deep would exhaust the stack.
    switch (XmlNestingScanner::Scan(normal, kMaxDepth))
    {
    case XmlNestingScanner::Result::TooDeep:
    {
        const std::string reason =
            Quoted(path) + " nests its elements more than " + std::to_string(kMaxDepth) + " levels deep";
        // The parser has not run and holds no error yet, so the reason serves as the trace text
        // too.
        Fail(reason, reason.c_str());
    }
    case XmlNestingScanner::Result::BrokenUtf8:
    {
        const std::string reason = Quoted(path) + " holds a broken UTF-8 sequence";
        Fail(reason, reason.c_str());
    }
    case XmlNestingScanner::Result::Within:
        break;
    }

    // Parsing stops at a zero byte; the loop above let none through.
    Parse(normal.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (Error())
    {
        const GString error = ComposeErrorText(*this);
        Fail(Quoted(path) + " is not well-formed XML (" + error.GetData() + ")", error);
    }
}

// Does not return, so each step of Load may rely on the ones before it. The trace gets the
// parser's wording, the exception the sentence that names the file.
void PathAccessXmlDoc::Fail(const std::string& reason, const GString& trace)
{
    DebugTrace(trace, __FILE__, __LINE__);
    throw ExPathAccessXmlDoc(GString(reason.c_str()));
}

GString PathAccessXmlDoc::ComposeErrorText(const TiXmlDocument& document)
{
    // The parser counts both from 1 already.
    GString text;
    // An error in row 3, column 7 ends in "line: 3 row: 7".
    text.Format("%s line: %d row: %d", document.ErrorDesc(), document.ErrorRow(), document.ErrorCol());
    return text;
}

bool PathAccessXmlDoc::GetValue(const GString& path, GString& value, const GString& def) const
{
    // An attribute that is present but empty is found: the value becomes empty and the default is
    // not used.
    const char* found = FindValue(*this, path);
    value = found ? GString(found) : def;
    return found != nullptr;
}

GString PathAccessXmlDoc::GetString(const GString& path, const GString& def) const
{
    GString value;
    GetValue(path, value, def);
    return value;
}

bool PathAccessXmlDoc::GetInt(const GString& path, int& value, int def) const
{
    GString text;
    if (!GetValue(path, text, GString()))
    {
        value = def;
        return false;
    }
    // The default stands in for a missing path only; text that was found is converted starting
    // from 0. The result tells that the path exists, not that its text is a number.
    value = 0;
    text.ToInt(value);
    return true;
}

int PathAccessXmlDoc::GetInt(const GString& path, int def) const
{
    int value = def;
    // The result can be dropped because the value is set on both outcomes.
    GetInt(path, value, def);
    return value;
}

bool PathAccessXmlDoc::GetBool(const GString& path, bool& value, bool def) const
{
    GString text;
    if (!GetValue(path, text, GString()))
    {
        value = def;
        return false;
    }
    // Case does not matter, so "TRUE" counts as true; other text, "1" and "yes" included, gives
    // false and not the default.
    value = text.ToLower() == "true";
    return true;
}

bool PathAccessXmlDoc::GetBool(const GString& path, bool def) const
{
    bool value = def;
    GetBool(path, value, def);
    return value;
}
