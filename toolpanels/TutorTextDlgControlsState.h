// What the text panel and the task assistant's title page hand each other: the font, size and
// attributes of the panel's fields, its colour, and the shadow and relief switches of the text
// tool's style with their directions in degrees. Strike-out is not part of it.
#pragma once
#include "GString.h"

struct TutorTextDlgControlsState
{
    GString fontName;
    GString fontSize;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // 0x00RRGGBB.
    int color = 0;
    int shadow = 0;
    int shadowDirection = 0;
    int bevel = 0;
    int bevelDirection = 0;
};
