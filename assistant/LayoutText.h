// The texts of a print layout: a picture's text template expanded with the picture's
// information, and the one engine that breaks a text into lines, measures and draws it. Lines
// are always broken and measured on the printer device context with the style's printer font
// selected, so the preview breaks each line where the printed page does; the output may go to
// another device context, at a scale.
#pragma once
#include "GString.h"
#include "wintypes.h"

#include <string>
#include <vector>

struct PrintImgDef;

// Each occurrence of the pattern replaced, searching on after the replacement in the input, so a
// replacement is never searched again. An empty pattern changes nothing.
GString ReplaceAll(const GString& text, const GString& pattern, const GString& replacement);
// Every tab as 8 spaces.
GString ExpandTabs(const GString& text);
// The item's text from its template: "<name>", "<path>", "<size>", "<colordepth>",
// "<resolution>" and "<description>" in this order, then the tabs.
void ExpandItemText(PrintImgDef& item);

// One line as the engine breaks it: its bytes, the cumulative extent of each byte on the
// printer, and the height of the line as measured. oneByOne: not even one character fitted, so
// the line holds exactly one, drawn with an advance of 0.
struct LayoutTextLine
{
    std::string text;
    std::vector<int> extents;
    int height = 0;
    bool oneByOne = false;
};
// The lines of a text over the width right - left + 1 of the bounds.
std::vector<LayoutTextLine> BreakTextLines(HDC printer, const GString& text, const RECT& bounds);

// The block's height: the lines' heights each divided by the vertical scale, summed, truncated,
// plus 4. An empty text gives 4.
int MeasureTextBlock(HDC printer, const GString& text, const RECT& bounds, double scaleY, double scaleX,
                     POINT start);
// Draws the lines into out from the start point down, each character advanced by its printer
// extent divided by the horizontal scale (rounded half up), the lines by their heights divided by
// the vertical scale. The text alignment of out places each line at start.x.
void DrawTextBlock(HDC out, const GString& text, double scaleY, double scaleX, const RECT& bounds,
                   HDC printer, POINT start);
