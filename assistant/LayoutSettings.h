// The settings of the print layout window, kept in the user settings file (section "Print"):
// the raster, the margins and the automatic arrangement with their units, the default text of new
// pictures and the three text styles. Read when a layout window is made, written when it goes.
#pragma once
#include "GString.h"
#include "LayoutTextStyle.h"

class GIniFile;

struct LayoutSettings
{
    enum Unit
    {
        Millimetres = 0,
        Inches = 1,
    };

    double rasterWidth = 10.0;
    double rasterHeight = 10.0;
    int rasterUnit = Millimetres;
    bool rasterShow = true;
    bool rasterAlign = false;
    double borderLeft = 8.0;
    double borderTop = 8.0;
    double borderRight = 8.0;
    double borderBottom = 8.0;
    int borderUnit = Millimetres;
    int orderLines = 2;
    int orderColumns = 2;
    double orderHorz = 8.0;
    double orderVert = 20.0;
    int orderUnit = Millimetres;
    GString defaultText;
    LayoutTextStyle sub{-12, LayoutTextStyle::AlignLeft};
    LayoutTextStyle header{-18, LayoutTextStyle::AlignCenter};
    LayoutTextStyle footer{-18, LayoutTextStyle::AlignCenter};

    // Missing values and those that do not parse take their defaults; values out of range are
    // brought into it.
    void Read(const GIniFile& ini);
    void Write(GIniFile& ini) const;

    // The ranges of the edits by unit.
    static double RasterMin(int unit) { return unit == Inches ? 0.04 : 1.0; }
    static double RasterMax(int unit) { return unit == Inches ? 4.0 : 100.0; }
    static double BorderMax(int unit) { return unit == Inches ? 40.0 : 1000.0; }
    static double OrderMax(int unit) { return unit == Inches ? 4.0 : 100.0; }

    // The default text in one line of the settings file: backslashes, line feeds and carriage
    // returns written as \\, \n and \r, and read back so.
    static GString EscapeLines(const GString& text);
    static GString UnescapeLines(const GString& text);
};
