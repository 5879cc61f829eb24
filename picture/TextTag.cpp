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

void FreeTextTagList(TextTag* head)
{
    while (head)
    {
        TextTag* next = head->next;
        delete head;
        head = next;
    }
}
