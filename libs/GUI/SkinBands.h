// Drawing helpers shared by the skinned form's frame and its scroll bars: a skin bitmap's first
// column or row stretched into a band, and the phase of a border piece.
#pragma once

class GBitmap;
class GBorderPhases;
class TCanvas;

class SkinBands
{
  public:
    // One line per row of the bitmap's first column, from x0 to x1.
    static void Horizontal(TCanvas* canvas, const GBitmap* bitmap, int x0, int x1, int y);
    // One line per column of the bitmap's first row, from y0 to y1.
    static void Vertical(TCanvas* canvas, const GBitmap* bitmap, int y0, int y1, int x);
    static GBitmap* Phase(const GBorderPhases* phases, bool active);
};
