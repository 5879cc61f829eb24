/*
 * Reads typed values from an element's attributes. Each reader fetches the text through
 * NonEmptyAttribute, converts it into a local value and writes the caller's variable only on
 * success, so a caller can preset a default and ignore the result.
 */
#include "XmlAttributes.h"

#include "RStr.h"

#include <tinyxml.h>

namespace
{
const char* NonEmptyAttribute(const TiXmlElement* element, const GString& name)
{
    // A null element reads like a missing attribute, so callers need not test for it.
    if (!element)
        return nullptr;
    const char* text = element->Attribute(name.GetData());
    return text && *text ? text : nullptr;
}

// Names the component by its template name, else by its element.
void ReportInvalid(const TiXmlElement* element, const GString& attribute, const char* value)
{
    // The element cannot be null here: the readers report only after they got text from it.
    const char* component = element->Attribute("name");
    DebugTrace(GString("[") + (component ? component : element->Value()) + "]" +
                   "Invalid int value for attribute '" + attribute + "' : " + value,
               __FILE__, __LINE__);
}
} // namespace

bool ReadIntAttribute(const TiXmlElement* element, const GString& name, int& out)
{
    const char* text = NonEmptyAttribute(element, name);
    if (!text)
        return false;
    int value = 0;
    if (!GString(text).ToInt(value))
    {
        // With "abc" in the attribute width of a component named ok, the trace reads: [ok]Invalid
        // int value for attribute 'width' : abc.
        ReportInvalid(element, name, text);
        return false;
    }
    out = value;
    return true;
}

bool ReadFloatAttribute(const TiXmlElement* element, const GString& name, double& out)
{
    const char* text = NonEmptyAttribute(element, name);
    if (!text)
        return false;
    double value = 0;
    if (!GString(text).ToDouble(value))
    {
        ReportInvalid(element, name, text);
        return false;
    }
    out = value;
    return true;
}

// Unlike the number readers, this one rejects other text without a trace.
bool ReadBoolAttribute(const TiXmlElement* element, const GString& name, bool& out)
{
    const char* text = NonEmptyAttribute(element, name);
    if (!text)
        return false;
    const GString value(text);
    if (value == "true")
        out = true;
    else if (value == "false")
        out = false;
    else
        return false;
    return true;
}
