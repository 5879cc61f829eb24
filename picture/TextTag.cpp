#include "TextTag.h"

#include <new>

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
        TextTag* next = head->next;
        delete head;
        head = next;
    }
}
