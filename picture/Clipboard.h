// The clipboard as the program reads it. What exists of it so far is the question the main
// window's command rules ask: whether the clipboard holds a picture the program can paste.
#pragma once
#include "GPoint.h"

class Clipboard
{
  public:
    // Width and height of what the clipboard holds, from the program's layer block (key 1) or a
    // device-independent bitmap; (0, 0) when it holds neither or cannot be opened.
    static GPoint GetContentSize();
    // True when GetContentSize gives no pixels.
    static bool IsEmpty();
};
