// One character of a text object's text, a link of the object's doubly linked tag list.
#pragma once
#include "AttribTag.h"

#include <cstdint>
#include <memory>

class TextTag
{
  public:
    // Code 10 ends a line.
    enum : unsigned char
    {
        LineEnd = 10
    };

    explicit TextTag(unsigned char code = 0) : code(code) {}
    // Frees the attribute set; the links are the list's business.
    ~TextTag() { delete attributes; }
    TextTag(const TextTag&) = delete;
    TextTag& operator=(const TextTag&) = delete;

    bool IsLineEnd() const { return code == LineEnd; }
    // Replaces the attribute set (deleting the old one; null allowed).
    void SetAttributes(AttribTag* set)
    {
        if (set != attributes)
            delete attributes;
        attributes = set;
    }

    TextTag* prev = nullptr;
    TextTag* next = nullptr;
    unsigned char code;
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
