// One laid-out line of a text object.
#pragma once
#include "GOwnedVector.h"

#include <cstddef>
#include <cstdint>

class TextLine
{
  public:
    TextLine(int32_t width, int32_t height) : width(width), height(height) {}
    int32_t width;
    int32_t height;
};

// The lines of a text object, which it owns: clearing or destroying it deletes them. Reading gives
// the lines as plain pointers.
class TextLineVector : public GOwnedVector<TextLine>
{
};
