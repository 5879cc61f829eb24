#include "PathAccessXmlDoc.h"

#include "GFileName.h"
#include "RStr.h"

namespace
{

// The text the path leads to, or null. The pointer lives as long as the document is unchanged.
const char* FindValue(const TiXmlNode& document, const GString& path)
{
    const GStringVector names = path.Split(":");
    if (names.empty())
        return nullptr;
    const TiXmlNode* node = &document;
    for (size_t i = 0; i + 1 < names.size(); ++i)
    {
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
        return content ? content->Value() : nullptr;
    }
    if (parts.size() == 2)
    {
        const TiXmlNode* child = node->FirstChild(parts[0].GetData());
        const TiXmlElement* element = child ? child->ToElement() : nullptr;
        return element ? element->Attribute(parts[1].GetData()) : nullptr;
    }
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
    const GFileName name(fileName);
    bool loaded = false;
    if (name.FileExists())
        loaded = LoadFile(name.GetData()) && !Error();
    else if (missing == MissingFile::Empty && !name.DirExists())
        return;
    else
        // Never hand a folder to the parser: it would take the folder's size for a file's.
        SetError(TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);

    if (!loaded)
    {
        DebugTrace(ComposeErrorText(*this), __FILE__, __LINE__);
        throw ExPathAccessXmlDoc();
    }
}

GString PathAccessXmlDoc::ComposeErrorText(const TiXmlDocument& document)
{
    // The parser counts both from 1 already.
    GString text;
    text.Format("%s line: %d row: %d", document.ErrorDesc(), document.ErrorRow(), document.ErrorCol());
    return text;
}

bool PathAccessXmlDoc::GetValue(const GString& path, GString& value, const GString& def) const
{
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
    value = 0;
    text.ToInt(value);
    return true;
}

int PathAccessXmlDoc::GetInt(const GString& path, int def) const
{
    int value = def;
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
    value = text.ToLower() == "true";
    return true;
}

bool PathAccessXmlDoc::GetBool(const GString& path, bool def) const
{
    bool value = def;
    GetBool(path, value, def);
    return value;
}
