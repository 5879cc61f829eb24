/*
 * Turns UTF-8 text into code points and back, and copies, compares and frees lists of one
 * character per tag. The list functions walk next from the given head. A copy is owned by a
 * TextTagList from its first tag on, so leaving CopyTextTagList early frees what was built.
 */
#include "TextTag.h"

#include "utf8.h"

#include <new>

std::string TextTag::GetText() const
{
    std::string text;
    if (IsTextCharacter(code))
        win32::utf8::AppendUtf8(text, code);
    return text;
}

bool IsTextCharacter(char32_t code)
{
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

std::u32string TextCharacters(const std::string& text)
{
    std::u32string out;
    size_t i = 0;
    while (i < text.size())
    {
        // The byte's own value is the fallback: where DecodeChar returns 0, the loop steps on by
        // one byte, so a lone 0xE9 becomes U+00E9.
        char32_t cp = static_cast<unsigned char>(text[i]);
        const size_t len = win32::utf8::DecodeChar(text, i, cp);
        out += cp;
        i += len ? len : 1;
    }
    return out;
}

TextTagList CopyTextTagList(const TextTag* head)
{
    TextTagList first;
    TextTag* last = nullptr;
    try
    {
        for (const TextTag* t = head; t; t = t->next)
        {
            TextTag* copy = new TextTag(t->code);
            copy->width = t->width;
            copy->height = t->height;
            copy->prev = last;
            if (last)
                last->next = copy;
            else
                first.reset(copy);
            last = copy;
            // The tag is linked in before this allocation, so if it throws, first already owns the
            // tag.
            if (t->attributes)
                copy->attributes = new AttribTag(*t->attributes);
        }
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    return first;
}

namespace
{
bool SameAttributes(const AttribTag* a, const AttribTag* b)
{
    if (!a || !b)
        return (!a || a->IsEmpty()) && (!b || b->IsEmpty());
    return static_cast<const std::map<TextAttribId, int>&>(a->intAttribs) ==
               static_cast<const std::map<TextAttribId, int>&>(b->intAttribs) &&
           static_cast<const std::map<TextAttribId, GString>&>(a->stringAttribs) ==
               static_cast<const std::map<TextAttribId, GString>&>(b->stringAttribs);
}
} // namespace

bool SameTextTagLists(const TextTag* a, const TextTag* b)
{
    for (; a && b; a = a->next, b = b->next)
        if (a->code != b->code || !SameAttributes(a->attributes, b->attributes))
            return false;
    return !a && !b;
}

void FreeTextTagList(TextTag* head)
{
    while (head)
    {
        // The link must be read before delete ends the tag's life.
        TextTag* next = head->next;
        delete head;
        head = next;
    }
}
