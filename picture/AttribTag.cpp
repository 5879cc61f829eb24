/*
 * Combines or subtracts two attribute tags, treating the int map first and the string map second
 * in the same way.
 */
#include "AttribTag.h"

int AttribTag::MergeMissing(const AttribTag& other)
{
    // An id already held keeps its own value.
    for (const auto& [id, value] : other.intAttribs)
        intAttribs.emplace(id, value);
    for (const auto& [id, value] : other.stringAttribs)
        stringAttribs.emplace(id, value);
    return GetCount();
}

int AttribTag::MergeOverwrite(const AttribTag& other)
{
    for (const auto& [id, value] : other.intAttribs)
        intAttribs[id] = value;
    for (const auto& [id, value] : other.stringAttribs)
        stringAttribs[id] = value;
    return GetCount();
}

void AttribTag::RemoveEqual(const AttribTag& other)
{
    for (const auto& [id, value] : other.intAttribs)
    {
        auto it = intAttribs.find(id);
        // Both id and value must match: {1: 5, 2: 7} less {1: 5, 2: 8} leaves {2: 7}.
        if (it != intAttribs.end() && it->second == value)
            intAttribs.erase(it);
    }
    for (const auto& [id, value] : other.stringAttribs)
    {
        auto it = stringAttribs.find(id);
        if (it != stringAttribs.end() && it->second == value)
            stringAttribs.erase(it);
    }
}
