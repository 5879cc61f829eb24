// A window's frame: controls take none or a single line (bsNone, bsSingle); forms take the rest too.
#pragma once

enum TBorderStyle
{
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin
};
