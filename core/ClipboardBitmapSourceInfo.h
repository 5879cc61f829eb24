// Where a pasted layer came from, as its layer block tells: the picture's file and the place of
// the copied area in that picture or layer.
#pragma once
#include "GPoint.h"
#include "GString.h"

struct ClipboardBitmapSourceInfo
{
    GString sourceFile;
    GPoint sourcePosition;
};
