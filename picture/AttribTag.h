// The attribute values that take effect at one character of a text object: an ordered map of the
// int attributes and one of the string attributes.
#pragma once
#include "GMap.h"
#include "GString.h"
#include "TextAttribId.h"

typedef GMap<TextAttribId, int> IntTAMap;
typedef GMap<TextAttribId, GString> StringTAMap;

class AttribTag
{
  public:
    // Entries held, both maps together.
    int GetCount() const { return static_cast<int>(intAttribs.size() + stringAttribs.size()); }
    bool IsEmpty() const { return GetCount() == 0; }
    bool Has(TextAttribId id) const { return intAttribs.count(id) != 0 || stringAttribs.count(id) != 0; }

    // Adds each entry of the other whose id is not held yet; the count afterwards.
    int MergeMissing(const AttribTag& other);
    // Assigns each entry of the other, replacing equal ids; the count afterwards.
    int MergeOverwrite(const AttribTag& other);
    // Removes each entry whose id the other holds with an equal value (strings compared exactly).
    void RemoveEqual(const AttribTag& other);

    IntTAMap intAttribs;
    StringTAMap stringAttribs;
};
