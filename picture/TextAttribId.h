// The ids of the font attributes a character of a text object can carry.
#pragma once

typedef unsigned char TextAttribId;

enum : TextAttribId
{
    TextAttribFontName = 1,   // string: the face name
    TextAttribFontSize = 2,   // int: points
    TextAttribBold = 10,      // int: 0 or 1
    TextAttribItalic = 11,    // int: 0 or 1
    TextAttribUnderline = 12, // int: 0 or 1
    TextAttribStrikeOut = 13, // int: 0 or 1
};

// How many attributes exist: a set holding this many is complete.
constexpr int TextAttribCount = 6;

// True for the ids of string attributes, false for those of int attributes; ids that are neither
// answer false in both.
inline bool IsStringTextAttrib(TextAttribId id)
{
    return id == TextAttribFontName;
}
inline bool IsIntTextAttrib(TextAttribId id)
{
    return id == TextAttribFontSize || (id >= TextAttribBold && id <= TextAttribStrikeOut);
}
