/*
 * Gives each parameter kind its type code, its type name, an empty object of its own kind and the
 * conversion of one element to and from text. The arrays themselves are handled by the GParamValue
 * template, which these classes derive from. Converting back reports through its result whether
 * the text was accepted.
 */
#include "GParam.h"

GParam::~GParam() = default;

GString GParam::GetExtraText() const
{
    return GString("");
}

// unsigned char

unsigned char GParamUChar::GetType() const
{
    return TypeUChar;
}
GString GParamUChar::GetTypeName() const
{
    return "UChar";
}
// Gives null instead of throwing when memory runs out, as do the other kinds, so the caller has to
// check.
GParamValue<unsigned char>* GParamUChar::NewEmpty() const
{
    return new (std::nothrow) GParamUChar;
}
GString GParamUChar::ValueToText(const unsigned char& value) const
{
    // The cast makes the text a number: 65 gives "65", not "A".
    return GString(static_cast<int>(value));
}
bool GParamUChar::ValueFromText(unsigned char& value, const GString& text) const
{
    return text.ToUChar(value);
}

// int

unsigned char GParamInt::GetType() const
{
    return TypeInt;
}
// GParamSet::ReadFromIni looks for exactly these letters at the start of a stored line, so a new
// name here has to be matched there.
GString GParamInt::GetTypeName() const
{
    return "Int";
}
GParamValue<int>* GParamInt::NewEmpty() const
{
    return new (std::nothrow) GParamInt;
}
GString GParamInt::ValueToText(const int& value) const
{
    return GString(value);
}
bool GParamInt::ValueFromText(int& value, const GString& text) const
{
    return text.ToInt(value);
}

// unsigned int

unsigned char GParamUInt::GetType() const
{
    return TypeUInt;
}
GString GParamUInt::GetTypeName() const
{
    return "UInt";
}
GParamValue<unsigned int>* GParamUInt::NewEmpty() const
{
    return new (std::nothrow) GParamUInt;
}
GString GParamUInt::ValueToText(const unsigned int& value) const
{
    return GString(value);
}
bool GParamUInt::ValueFromText(unsigned int& value, const GString& text) const
{
    return text.ToUInt(value);
}

// float: "%f" of the value widened to double

unsigned char GParamFloat::GetType() const
{
    return TypeFloat;
}
GString GParamFloat::GetTypeName() const
{
    return "Float";
}
GParamValue<float>* GParamFloat::NewEmpty() const
{
    return new (std::nothrow) GParamFloat;
}
// "%f" keeps six decimals, so 0.1f gives "0.100000" and a value such as 0.0000001f comes back from
// its text as 0.
GString GParamFloat::ValueToText(const float& value) const
{
    return GString(static_cast<double>(value), -1);
}
bool GParamFloat::ValueFromText(float& value, const GString& text) const
{
    return text.ToFloat(value);
}

// double

unsigned char GParamDouble::GetType() const
{
    return TypeDouble;
}
GString GParamDouble::GetTypeName() const
{
    return "Double";
}
GParamValue<double>* GParamDouble::NewEmpty() const
{
    return new (std::nothrow) GParamDouble;
}
// The same form as for float, with the same six decimals: digits beyond them do not survive a trip
// through text.
GString GParamDouble::ValueToText(const double& value) const
{
    return GString(value, -1);
}
bool GParamDouble::ValueFromText(double& value, const GString& text) const
{
    return text.ToDouble(value);
}

// bool

unsigned char GParamBool::GetType() const
{
    return TypeBool;
}
// Also matched by GParamSet::ReadFromIni, by its four letters.
GString GParamBool::GetTypeName() const
{
    return "Bool";
}
GParamValue<bool>* GParamBool::NewEmpty() const
{
    return new (std::nothrow) GParamBool;
}
GString GParamBool::ValueToText(const bool& value) const
{
    return value ? "1" : "0";
}

bool GParamBool::ValueFromText(bool& value, const GString& text) const
{
    // So "1", "false" and an empty text all give true, and the conversion cannot fail.
    value = text != "0";
    return true;
}

// string

unsigned char GParamString::GetType() const
{
    return TypeString;
}
GString GParamString::GetTypeName() const
{
    return "String";
}
GParamValue<GString>* GParamString::NewEmpty() const
{
    return new (std::nothrow) GParamString;
}
GString GParamString::ValueToText(const GString& value) const
{
    return value;
}

// Takes the text as it is, an empty one included, so there is nothing to refuse.
bool GParamString::ValueFromText(GString& value, const GString& text) const
{
    value = text;
    return true;
}
