// Readers of the attributes of template elements, shared by every component that reads its own.
// A missing or empty attribute gives false and leaves `out` as it was.
#pragma once
#include "GString.h"

class TiXmlElement;

// "0x" and hexadecimal digits, else decimal; a bad number is reported and gives false.
bool ReadIntAttribute(const TiXmlElement* element, const GString& name, int& out);
bool ReadFloatAttribute(const TiXmlElement* element, const GString& name, double& out);
// Exactly "true" or "false".
bool ReadBoolAttribute(const TiXmlElement* element, const GString& name, bool& out);
