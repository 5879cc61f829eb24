// One character of a text object's text, a link of the object's doubly linked tag list. A tag
// holds a whole character (its Unicode code point), so the caret, the selection and the
// attributes always move by characters, whatever the length of its UTF-8 form.
#pragma once
#include "AttribTag.h"

#include <cstdint>
#include <memory>
#include <string>

class TextTag
{
  public:
    // Code 10 ends a line.
    enum : unsigned char
    {
        LineEnd = 10
    };

    explicit TextTag(char32_t code = 0) : code(code) {}
    // Frees the attribute set; the links are the list's business.
    ~TextTag() { delete attributes; }
    TextTag(const TextTag&) = delete;
    TextTag& operator=(const TextTag&) = delete;

    bool IsLineEnd() const { return code == LineEnd; }
    // The character as the program's 8-bit strings carry it: its UTF-8 bytes.
    std::string GetText() const;
    // Replaces the attribute set (deleting the old one; null allowed).
    void SetAttributes(AttribTag* set)
    {
        if (set != attributes)
            delete attributes;
        attributes = set;
    }

    TextTag* prev = nullptr;
    TextTag* next = nullptr;
    char32_t code;
    // Values that take effect here; owned, null when none change here.
    AttribTag* attributes = nullptr;
    // Extent of the character in its font (a line end measures as a space).
    int32_t width = 0;
    int32_t height = 0;
    // Layout: the line and the top-left corner in text coordinates.
    int32_t line = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// True for a code point a tag may hold: a character of Unicode (no surrogate, at most U+10FFFF).
bool IsTextCharacter(char32_t code);

// The characters of an 8-bit text: each valid UTF-8 sequence one character, each byte that starts
// none the Latin-1 character of its value, as the platform draws such a byte.
std::u32string TextCharacters(const std::string& text);

// Frees every tag from head to the end with its attribute set.
void FreeTextTagList(TextTag* head);

// Frees a whole list through its head.
struct TextTagListDeleter
{
    void operator()(TextTag* head) const { FreeTextTagList(head); }
};
// A tag list owned through its head.
using TextTagList = std::unique_ptr<TextTag, TextTagListDeleter>;

// True when both lists hold the same characters with the same attribute values at each (a tag
// without a set and one with an empty set count alike); extents and layout do not count.
bool SameTextTagLists(const TextTag* a, const TextTag* b);

// A deep copy of the list from head on (codes, extents and attribute sets; line and position 0);
// null when memory runs out, with the tags copied so far freed.
TextTagList CopyTextTagList(const TextTag* head);
