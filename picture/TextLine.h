// One laid-out line of a text object.
#pragma once
#include "GVector.h"

#include <cstdint>

class TextLine
{
  public:
    TextLine(int32_t width, int32_t height) : width(width), height(height) {}
    int32_t width;
    int32_t height;
};

// The lines of a text object; the vector deletes them.
class TextLineVector : public GPtrOwnerVector<TextLine*>
{
  public:
    // Deletes every line and empties the vector.
    void DeleteAll()
    {
        for (TextLine* line : *this)
            delete line;
        clear();
    }
};
