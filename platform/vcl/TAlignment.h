// Horizontal alignment of a text in its control.
#pragma once

enum TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter,
};
