/*
 * Turns the name of a skin entry into a square icon with alpha, at the pixel size the caller asks
 * for. A fixed table maps each name either to a PNG of an icon theme on disk or to a glyph drawn
 * here with GDI; Icon looks the name up and hands over to ThemeIcon or Glyph. Glyph has PaintGlyph
 * draw the same picture on two backgrounds and works out the transparency from the difference.
 * Names, theme files and glyphs that cannot be found end in an exception, so a caller gets no
 * blank icon for them.
 */
#include "IconPainter.h"

#include "Palette.h"
#include "Png.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace skingen
{

namespace
{

// Skin entry name -> "theme:<icon name>" or "glyph:<glyph>".
const std::map<std::string, std::string>& Meanings()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // Both prefixes are six characters long and Icon cuts off exactly six, so a new kind of prefix
    // needs the same length or a change there. A key listed twice still compiles, but only one of
    // its entries is kept.
    static const std::map<std::string, std::string> m = {
        // main tool bars and their popup items
        {"New", "theme:document-new"},
        {"Open", "theme:document-open"},
        {"Save", "theme:document-save"},
        {"Print", "theme:document-print"},
        {"Undo", "theme:edit-undo"},
        {"Redo", "theme:edit-redo"},
        {"ZoomOut", "glyph:zoomout"},
        {"ZoomIn", "glyph:zoomin"},
        {"Zoom100", "glyph:zoom100"},
        {"ZoomFit", "glyph:zoomfit"},
        {"TaskAssistant", "theme:help-browser"},
        {"UniBrowser", "glyph:filmstrip"},
        {"LayerWin", "glyph:layers"},
        {"OneClick", "glyph:spark"},
        {"FX", "glyph:fx"},
        {"Services", "theme:internet-web-browser"},
        {"VantorGraphicsStarter", "theme:applications-graphics"},
        {"Vantor32Starter", "theme:x-office-drawing"},
        {"IconNew", "theme:document-new"},
        {"IconScan", "glyph:scanner"},
        {"IconPanorama", "glyph:panorama"},
        {"IconScreenshot", "theme:video-display"},
        {"IconOpen", "theme:document-open"},
        {"IconFileBrowser", "theme:system-file-manager"},
        {"IconSearch", "theme:system-search"},
        {"IconSave", "theme:document-save"},
        {"IconSaveAs", "theme:document-save-as"},
        {"IconSaveCopy", "theme:edit-copy"},
        {"IconPrint", "theme:document-print"},
        {"IconMultiPrint", "theme:document-print-preview"},
        {"IconAutoContrast", "glyph:contrast"},
        {"IconAutoColor", "glyph:color"},
        {"IconWhiteBalance", "glyph:balance"},
        {"IconWarp", "glyph:wave"},
        {"IconCanvoria", "theme:preferences-desktop-wallpaper"},
        {"IconGreetingCard", "theme:mail-message-new"},
        {"IconNewsPaper", "theme:internet-news-reader"},
        {"IconPhotoAlbum", "theme:image-x-generic"},
        {"IconCalendar", "theme:office-calendar"},
        {"IconWIK", "theme:printer"},
        {"IconREB", "theme:internet-web-browser"},
        {"IconLUB", "theme:mail-send-receive"},
        {"IconNVC", "theme:x-office-address-book"},
        {"IconJUV", "theme:camera-photo"},
        {"IconDEZ", "theme:network-server"},
        {"IconTIL", "theme:x-office-presentation"},
        // tools
        {"Mover", "glyph:move"},
        {"MagicWand", "glyph:wand"},
        {"Crop", "glyph:crop"},
        {"Horizon", "glyph:horizon"},
        {"Text", "glyph:text"},
        {"RedEyes", "glyph:eye"},
        {"Clone", "glyph:stamp"},
        {"FloodFill", "glyph:bucket"},
        {"Gradient", "glyph:gradient"},
        {"Pipette", "glyph:pipette"},
        {"Zoom", "glyph:zoom"},
        {"SelRect", "glyph:selrect"},
        {"SelEllipse", "glyph:selellipse"},
        {"SelLasso", "glyph:lasso"},
        {"SelMagnLasso", "glyph:magnlasso"},
        {"SelPaint", "glyph:selpaint"},
        {"Smooth", "glyph:drop"},
        {"Sharpen", "glyph:sharpen"},
        {"Lighten", "theme:weather-clear"},
        {"Darken", "theme:weather-clear-night"},
        {"Decolor", "glyph:decolor"},
        {"Brush", "glyph:brush"},
        {"Pen", "glyph:pen"},
        // tool options
        {"Color", "glyph:swatch"},
        {"SelNew", "glyph:selrect"},
        {"SelAdd", "glyph:seladd"},
        {"SelSub", "glyph:selsub"},
        {"BrushDlg", "glyph:brush"},
        {"Bold", "theme:format-text-bold"},
        {"Italic", "theme:format-text-italic"},
        {"Underline", "theme:format-text-underline"},
        {"Strikeout", "theme:format-text-strikethrough"},
        {"TextAlignLeft", "theme:format-justify-left"},
        {"TextAlignCenter", "theme:format-justify-center"},
        {"TextAlignRight", "theme:format-justify-right"},
        {"WholePic", "glyph:zoomfit"},
        {"ZoomToSelection", "glyph:zoomsel"},
        {"ZoomToObject", "glyph:zoomobj"},
        {"ObjectScale", "glyph:scale"},
        {"ObjectRotate", "glyph:rotr"},
        {"ObjectSkew", "glyph:skew"},
        {"ObjectDeformation", "glyph:deform"},
        {"ObjectPerspective", "glyph:perspective"},
        {"ObjectRotate90Left", "glyph:rotl"},
        {"ObjectRotate90Right", "glyph:rotr"},
        {"ObjectRotate180", "glyph:rot180"},
        {"ObjectMirrorHorz", "glyph:mirrorh"},
        {"ObjectMirrorVert", "glyph:mirrorv"},
        {"ObjectRotateLeft", "glyph:rotl"},
        {"ObjectRotateRight", "glyph:rotr"},
        {"KeepAspectRatio", "theme:lock"},
        {"ObjectOrderOneUp", "theme:go-up"},
        {"ObjectOrderOneDown", "theme:go-down"},
        {"Ok", "glyph:check"},
        {"Cancel", "glyph:cross"},
        // warp dialog
        {"Draw", "glyph:brush"},
        {"Grow", "glyph:grow"},
        {"Shrink", "glyph:shrink"},
        {"RotateRight", "glyph:rotr"},
        {"RotateLeft", "glyph:rotl"},
        {"Dent", "glyph:dent"},
        {"Bump", "glyph:bump"},
        {"Wave", "glyph:wave"},
        {"Explode", "glyph:explode"},
        {"Remove", "theme:edit-clear"},
        // image browser
        {"ParentFolder", "theme:go-up"},
        {"Update", "theme:view-refresh"},
        {"Search", "theme:system-search"},
        {"SlideShow", "theme:x-office-presentation"},
        {"Copy", "theme:edit-copy"},
        {"Move", "theme:edit-cut"},
        {"Delete", "theme:edit-delete"},
        {"Rename", "theme:accessories-text-editor"},
        {"View", "theme:image-x-generic"},
        {"Sort", "glyph:sort"},
        {"Filter", "glyph:filter"},
        {"Preferences", "theme:preferences-system"},
        // small icons and panel buttons
        {"PaintBrush", "glyph:brush"},
        {"ArrowsUp", "theme:go-up"},
        {"ArrowsRight", "theme:go-next"},
        {"TrashCan", "theme:user-trash"},
        {"Picture", "theme:image-x-generic"},
        {"Printer", "theme:printer"},
        {"Tool", "theme:preferences-system"},
        {"Exit", "theme:system-log-out"},
        {"Foreground", "glyph:swatch"},
        {"PicBrowser", "theme:image-x-generic"},
        {"FxBrowser", "glyph:fx"},
        {"FastPreview", "glyph:eye"},
        {"ResetParams", "theme:view-refresh"},
        {"WhiteBalance", "glyph:balance"},
        {"IconExclamation", "theme:dialog-warning"},
    };
    return m;
}

// Searched in this order, and the first folder that has the picture wins; the order matters only
// for a name found in more than one of them.
const char* const kFolders[] = {"actions", "apps", "categories", "devices", "mimetypes", "places", "status"};

} // namespace

// Only the path is stored here. A wrong folder shows up later, when ThemeIcon finds no picture in
// it.
IconPainter::IconPainter(std::string themeFolder) : m_folder(std::move(themeFolder)) {}

// Tells where the icon would come from without loading it: true does not mean that the PNG exists.
// An unknown name gives false, the same as a drawn glyph, whereas Icon throws for it.
bool IconPainter::FromTheme(const std::string& name) const
{
    auto it = Meanings().find(name);
    return it != Meanings().end() && it->second.rfind("theme:", 0) == 0;
}

raster::OwnedSurface IconPainter::Icon(const std::string& name, int size) const
{
    auto it = Meanings().find(name);
    if (it == Meanings().end())
        throw std::runtime_error("no icon for " + name);
    const std::string& how = it->second;
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the whole string.
    if (how.rfind("theme:", 0) == 0)
        return ThemeIcon(how.substr(6), size);
    // Everything without the theme prefix is taken for a glyph: glyph:zoomin is passed on as
    // zoomin. A misspelt glyph in the table is noticed only when PaintGlyph reaches its final else
    // and throws.
    return Glyph(how.substr(6), size);
}

raster::OwnedSurface IconPainter::ThemeIcon(const std::string& themeName, int size) const
{
    raster::OwnedSurface out;
    // The theme keeps one folder per size, so edit-undo at 24 pixels is looked for as
    // 24x24/actions/edit-undo.png below the theme folder, then in the other categories. Nothing is
    // scaled: a size the theme does not carry ends in the exception.
    const std::string sizeFolder = m_folder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/";
    for (const char* folder : kFolders)
        if (display::LoadPng(sizeFolder + folder + "/" + themeName + ".png", out))
            return out;
    throw std::runtime_error("the icon theme lacks " + themeName + " at " + std::to_string(size) + " pixels");
}

raster::OwnedSurface IconPainter::Glyph(const std::string& g, int size) const
{
    // Drawn once on black and once on white: where the two differ the glyph is partly covering
    // (smoothed text edges), which gives each pixel its alpha.
    Sheet onBlack(size, size, RGB(0, 0, 0)), onWhite(size, size, RGB(255, 255, 255));
    // Both passes have to paint exactly the same thing, because any difference between the sheets
    // is read as transparency. PaintGlyph must therefore not depend on what is already on the
    // sheet.
    PaintGlyph(onBlack, g, size);
    PaintGlyph(onWhite, g, size);
    // The drawing calls may still wait in GDI's batch; without the flush, Px could read unfinished
    // pixels.
    GdiFlush();
    raster::OwnedSurface out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const uint32_t b = onBlack.Px(x, y), w = onWhite.Px(x, y);
            // With coverage a, black ground gives a * c and white ground a * c + (1 - a) * 255, so
            // the difference is 255 minus alpha. A bare pixel reads 0 and 255 and gets alpha 0; a
            // solid one reads the same twice and keeps 255.
            int alpha = 255;
            // Smoothed text can cover the three channels to a different degree; the smallest of
            // the three alphas is used for the whole pixel.
            for (int shift : {0, 8, 16})
                alpha = std::min(alpha, 255 - (int((w >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            alpha = std::clamp(alpha, 0, 255);
            // The black sheet holds the colour already dimmed by the coverage, so dividing by
            // alpha restores it: b = 128 with alpha 128 gives 255. The cap at 255 keeps a channel
            // from spilling into the next one where the alphas differ, and at alpha 0 the division
            // is skipped and the pixel stays 0.
            uint32_t c = 0;
            if (alpha > 0)
                for (int shift : {0, 8, 16})
                    c |= uint32_t(std::min(255, int((b >> shift) & 0xFF) * 255 / alpha)) << shift;
            // The colour is stored at full strength beside its alpha, not multiplied by it.
            out.Row(y)[x] = uint32_t(alpha) << 24 | c;
        }
    return out;
}

// Paints the glyph over whatever the sheet holds. Shapes are opaque and later ones cover earlier
// ones, so within a branch the order of the calls is part of the picture. The helpers below turn
// grid units into pixels and are shared by the branches.
void IconPainter::PaintGlyph(Sheet& s, const std::string& g, int size) const
{
    // Glyphs are designed on a 16-unit grid.
    auto u = [size](double v) { return int(std::lround(v * size / 16.0)); };
    auto P = [&](double x, double y) { return POINT{u(x), u(y)}; };
    const COLORREF ink = palette::kInk, accent = palette::kAccent, dark = palette::kAccentDark;
    // The lens spans units 1 to 11, so its centre is at 6 and the signs put into it are laid out
    // around that point. The smaller pale disc leaves a light ring inside the outline.
    auto magnifier = [&]()
    {
        s.Disc(u(1), u(1), u(11), u(11), RGB(0xF4, 0xF8, 0xFC), ink);
        s.Disc(u(2), u(2), u(10), u(10), RGB(0xDD, 0xE9, 0xF6), RGB(0xDD, 0xE9, 0xF6));
        POINT handle[] = {P(9, 10.5), P(10.5, 9), P(15, 13.5), P(13.5, 15)};
        s.Poly(handle, 4, ink);
    };
    // Takes whole grid units, with the right and bottom edges exclusive. The dashes are counted in
    // real pixels and stay two pixels long at every size: x = 0 and 1 are ink, 2 and 3 white, 4
    // and 5 ink again. As the colour depends on the position alone, opposite sides match.
    auto selBox = [&](int l, int t, int r, int b)
    {
        // marching-ants rectangle
        for (int x = u(l); x < u(r); ++x)
        {
            const COLORREF c = (x / 2) % 2 ? RGB(255, 255, 255) : ink;
            s.Fill(x, u(t), x + 1, u(t) + 1, c);
            s.Fill(x, u(b) - 1, x + 1, u(b), c);
        }
        for (int y = u(t); y < u(b); ++y)
        {
            const COLORREF c = (y / 2) % 2 ? RGB(255, 255, 255) : ink;
            s.Fill(u(l), y, u(l) + 1, y + 1, c);
            s.Fill(u(r) - 1, y, u(r), y + 1, c);
        }
    };
    // Angles are in degrees, counter-clockwise from the right, and a0 must not exceed a1 or
    // nothing is drawn. The line is a row of square dots: at 32 pixels a radius of 6 units is 12
    // pixels, and a step of 2 degrees moves about 0.4 pixel, so they touch. The width is in
    // pixels, not in units.
    auto arc = [&](double cx, double cy, double r, double a0, double a1, COLORREF c, int width)
    {
        for (double a = a0; a <= a1; a += 2.0)
        {
            const double rad = a * 3.14159265 / 180.0;
            const int x = u(cx + r * std::cos(rad)), y = u(cy - r * std::sin(rad));
            s.Fill(x - width / 2, y - width / 2, x - width / 2 + width, y - width / 2 + width, c);
        }
    };
    // (x, y) is the middle of the base, not the tip, and (dx, dy) has to be of length 1 for the
    // proportions to hold. The sort glyph's call with (12.75, 12) and direction (0, 1) puts the
    // tip at (12.75, 15) and the base corners 2.5 units to either side.
    auto arrowHead = [&](double x, double y, double dx, double dy, COLORREF c)
    {
        // a triangle pointing along (dx, dy)
        const double nx = -dy, ny = dx;
        POINT t[] = {P(x + dx * 3, y + dy * 3), P(x + nx * 2.5, y + ny * 2.5), P(x - nx * 2.5, y - ny * 2.5)};
        s.Poly(t, 3, c);
    };
    // A line width in pixels that grows with the icon: 1 at 16, 2 at 24 and 3 at 32. The lower
    // limit keeps lines visible below 10 pixels, where the division gives 0.
    const int w2 = std::max(1, size / 10);
    if (g == "zoomin" || g == "zoomout" || g == "zoom" || g == "zoom100" || g == "zoomfit" ||
        g == "zoomsel" || g == "zoomobj")
    {
        // The lens has to be there first, since the sign of each variant is painted on top of it.
        // The plus is the minus bar, which zoomin and zoomout share, with an upright added for
        // zoomin alone.
        magnifier();
        if (g == "zoomin" || g == "zoomout")
            s.Fill(u(3.5), u(5.5), u(8.5), u(6.5), dark);
        if (g == "zoomin")
            s.Fill(u(5.5), u(3.5), u(6.5), u(8.5), dark);
        if (g == "zoom100")
        {
            s.Fill(u(4), u(3.5), u(5), u(8.5), dark);
            s.Fill(u(7), u(3.5), u(8), u(8.5), dark);
        }
        if (g == "zoomfit")
            s.Frame(u(3.5), u(3.5), u(8.5), u(8.5), dark);
        if (g == "zoomsel")
            selBox(3, 3, 9, 9);
        if (g == "zoomobj")
            s.Fill(u(4), u(4), u(8), u(8), accent);
    }
    else if (g == "filmstrip")
    {
        // Three pictures, 4 units wide with 1 unit between them, cover 1 to 5, 6 to 10 and 11 to
        // 15. The perforation repeats every 3 units along both edges of the dark strip.
        s.Fill(u(0), u(3), u(16), u(13), ink);
        for (int i = 0; i < 3; ++i)
            s.Fill(u(1 + i * 5), u(5), u(5 + i * 5), u(11), i == 1 ? accent : RGB(0xB8, 0xCC, 0xE4));
        for (int x = 1; x < 16; x += 3)
        {
            s.Fill(u(x), u(3.5), u(x + 1.5), u(4.5), RGB(255, 255, 255));
            s.Fill(u(x), u(11.5), u(x + 1.5), u(12.5), RGB(255, 255, 255));
        }
    }
    else if (g == "layers")
    {
        // Counts down so that the lowest sheet is painted first and the accent-coloured top one
        // last, overlapping the others. Each sheet lies 3.5 units below the one above it, and the
        // lowest ends at 9 + 7 = 16, the edge of the grid.
        for (int i = 2; i >= 0; --i)
        {
            POINT d[] = {P(8, 2 + i * 3.5), P(15, 5.5 + i * 3.5), P(8, 9 + i * 3.5), P(1, 5.5 + i * 3.5)};
            s.Poly(d, 4, i == 0 ? accent : i == 1 ? RGB(0x7F, 0xA8, 0xDC) : RGB(0xB8, 0xCC, 0xE4));
        }
    }
    else if (g == "spark" || g == "wand")
    {
        // Poly is told the number of points by hand, here and below, so adding or removing a point
        // means changing the count as well. The points alternate between the star's tips and its
        // notches.
        POINT star[] = {P(11, 0.5), P(12.3, 3.7), P(15.5, 5), P(12.3, 6.3),
                        P(11, 9.5), P(9.7, 6.3),  P(6.5, 5),  P(9.7, 3.7)};
        s.Poly(star, 8, RGB(0xF2, 0xB1, 0x1C));
        if (g == "wand")
        {
            // The stick follows the star and covers its lower left part; in the other order the
            // star would lie over the stick's end.
            POINT stick[] = {P(1, 13.5), P(8.5, 6), P(10, 7.5), P(2.5, 15)};
            s.Poly(stick, 4, ink);
        }
        else
        {
            POINT small[] = {P(4, 8),  P(5, 10.5), P(7.5, 11.5), P(5, 12.5),
                             P(4, 15), P(3, 12.5), P(0.5, 11.5), P(3, 10.5)};
            s.Poly(small, 8, accent);
        }
    }
    else if (g == "fx")
    {
        // The box is opaque and lies under the letters, so their smoothed edges blend with the
        // same blue on both sheets and stay fully opaque. The single T of the text glyph stands on
        // the bare ground, and there the edges do become partly transparent.
        s.RoundBox(u(0.5), u(1.5), u(15.5), u(14.5), u(2), accent, dark);
        s.Text(u(2.5), u(2.5), "fx", u(9), RGB(255, 255, 255), true);
    }
    else if (g == "scanner")
    {
        s.RoundBox(u(0.5), u(6), u(15.5), u(13), u(1), RGB(0xD8, 0xDC, 0xE2), ink);
        s.Fill(u(1), u(5), u(15), u(6), accent);
        s.Fill(u(2), u(10), u(6), u(11), RGB(0x4E, 0x9A, 0x06));
    }
    else if (g == "panorama")
    {
        s.Fill(u(0), u(4), u(16), u(12), RGB(0x9C, 0xC4, 0xEC));
        POINT hills[] = {P(0, 12), P(0, 9), P(4, 6), P(7, 9), P(10, 6.5), P(16, 10), P(16, 12)};
        s.Poly(hills, 7, RGB(0x4E, 0x9A, 0x06));
        // The frame comes last because the sky and the hills reach to the same edges and would
        // paint over it.
        s.Frame(u(0), u(4), u(16), u(12), ink);
    }
    else if (g == "contrast")
    {
        s.Disc(u(1), u(1), u(15), u(15), RGB(255, 255, 255), ink);
        // The points follow the right side of the disc from top to bottom, and the closing edge
        // back to the first point makes the straight line down the middle.
        POINT half[] = {P(8, 1.5),     P(11, 2.3),  P(13.6, 4.4), P(14.5, 8),
                        P(13.6, 11.6), P(11, 13.7), P(8, 14.5)};
        s.Poly(half, 7, ink);
    }
    else if (g == "color")
    {
        // The discs are opaque, so the colours do not mix where they overlap: green covers red,
        // and the accent disc covers both.
        s.Disc(u(1), u(1), u(10), u(10), RGB(0xE8, 0x4B, 0x3C), RGB(0xE8, 0x4B, 0x3C));
        s.Disc(u(6), u(1), u(15), u(10), RGB(0x4E, 0x9A, 0x06), RGB(0x4E, 0x9A, 0x06));
        s.Disc(u(3.5), u(6), u(12.5), u(15), accent, accent);
    }
    else if (g == "balance")
    {
        s.Fill(u(7.5), u(2), u(8.5), u(14), ink);
        s.Fill(u(3), u(14), u(13), u(15), ink);
        s.Fill(u(2), u(4), u(14), u(5), ink);
        s.Disc(u(0.5), u(6), u(5.5), u(10), RGB(0xF4, 0xF4, 0xF4), ink);
        s.Disc(u(10.5), u(6), u(15.5), u(10), RGB(0xF4, 0xF4, 0xF4), ink);
    }
    else if (g == "wave")
        for (int k = 0; k < 3; ++k)
            for (int x = 0; x < size; ++x)
            {
                // x runs over real pixels, and dividing by the size gives one and a half periods
                // across any width. At 32 pixels the lines swing 3.2 pixels around rows 8, 16 and
                // 24. The middle one gets the accent colour.
                const int y = u(4 + k * 4) + int(std::lround(std::sin(x * 6.283 / size * 1.5) * size / 10.0));
                s.Fill(x, y, x + 1, y + w2 + 1, k == 1 ? accent : ink);
            }
    else if (g == "move")
    {
        s.Fill(u(7.5), u(2), u(8.5), u(14), ink);
        s.Fill(u(2), u(7.5), u(14), u(8.5), ink);
        arrowHead(8, 2.5, 0, -1, ink);
        arrowHead(8, 13.5, 0, 1, ink);
        arrowHead(2.5, 8, -1, 0, ink);
        arrowHead(13.5, 8, 1, 0, ink);
    }
    else if (g == "crop")
    {
        // Two angles that cross twice. The accent one is painted second and so lies on top at both
        // crossings, around units 3 to 5 and 11 to 13.
        s.Fill(u(3), u(0.5), u(5), u(13), ink);
        s.Fill(u(3), u(11), u(15.5), u(13), ink);
        s.Fill(u(0.5), u(3), u(13), u(5), accent);
        s.Fill(u(11), u(3), u(13), u(15.5), accent);
    }
    else if (g == "horizon")
    {
        s.Fill(u(0), u(2), u(16), u(9), RGB(0x9C, 0xC4, 0xEC));
        s.Fill(u(0), u(9), u(16), u(14), RGB(0x4E, 0x9A, 0x06));
        POINT level[] = {P(1, 11), P(15, 6), P(15, 7.3), P(1, 12.3)};
        s.Poly(level, 4, ink);
    }
    else if (g == "text")
        s.Text(u(2), u(-1), "T", u(16), ink, true);
    else if (g == "eye")
    {
        // Built from the outside in: the white shape is slightly smaller than the dark lid and
        // leaves a rim, then iris and pupil go on top, both centred on (8, 8).
        POINT lid[] = {P(0.5, 8), P(4, 4), P(8, 3), P(12, 4), P(15.5, 8), P(12, 12), P(8, 13), P(4, 12)};
        s.Poly(lid, 8, ink);
        POINT white[] = {P(2, 8), P(5, 5), P(8, 4.3), P(11, 5), P(14, 8), P(11, 11), P(8, 11.7), P(5, 11)};
        s.Poly(white, 8, RGB(255, 255, 255));
        s.Disc(u(5), u(5), u(11), u(11), RGB(0xCC, 0x22, 0x22), RGB(0xCC, 0x22, 0x22));
        s.Disc(u(6.8), u(6.8), u(9.2), u(9.2), ink, ink);
    }
    else if (g == "stamp")
    {
        s.Fill(u(6), u(1), u(10), u(7), RGB(0x8F, 0x59, 0x02));
        s.RoundBox(u(2), u(7), u(14), u(11), u(1), RGB(0xC1, 0x7D, 0x11), ink);
        s.Fill(u(1), u(12), u(15), u(14), accent);
    }
    else if (g == "bucket")
    {
        POINT can[] = {P(2, 6), P(8, 1), P(14, 7), P(8, 13)};
        s.Poly(can, 4, RGB(0xB8, 0xCC, 0xE4));
        // The four lines trace the corners of the filled shape to give it a dark outline, so they
        // have to follow it if its points change.
        s.Line(u(2), u(6), u(8), u(1), ink);
        s.Line(u(8), u(1), u(14), u(7), ink);
        s.Line(u(14), u(7), u(8), u(13), ink);
        s.Line(u(8), u(13), u(2), u(6), ink);
        s.Disc(u(12), u(9), u(15.5), u(15), accent, accent);
    }
    else if (g == "gradient")
    {
        s.HGradient(u(1), u(2), u(15), u(14), RGB(0x1F, 0x3F, 0x6E), RGB(0xFF, 0xFF, 0xFF));
        s.Frame(u(1), u(2), u(15), u(14), ink);
    }
    else if (g == "pipette")
    {
        POINT tube[] = {P(1, 15), P(1.5, 12.5), P(9, 5), P(11, 7), P(3.5, 14.5)};
        s.Poly(tube, 5, RGB(0xB8, 0xCC, 0xE4));
        POINT bulb[] = {P(9, 3), P(12, 0.5), P(15.5, 4), P(13, 7), P(14, 8), P(13, 9), P(7, 3), P(8, 2)};
        s.Poly(bulb, 8, ink);
    }
    else if (g == "selrect" || g == "seladd" || g == "selsub")
    {
        // The box stops short of the lower right corner of the grid, where the sign lies across
        // its edge. Plus and minus share the same level bar, 7.5 units long and centred at (11.75,
        // 11.5); the minus ends up red because its bar is painted last over the same area.
        selBox(1, 2, 14, 13);
        if (g != "selrect")
        {
            s.Fill(u(8), u(10.5), u(15.5), u(12.5), RGB(0x4E, 0x9A, 0x06));
            if (g == "seladd")
                s.Fill(u(10.75), u(7.75), u(12.75), u(15.25), RGB(0x4E, 0x9A, 0x06));
        }
        if (g == "selsub")
            s.Fill(u(8), u(10.5), u(15.5), u(12.5), RGB(0xCC, 0x22, 0x22));
    }
    else if (g == "selellipse")
    {
        // A dot every 6 degrees on an ellipse 7 units wide and 5.5 high from its centre. Dividing
        // by 12 puts two neighbouring dots in one colour: 0 and 6 degrees are ink, 12 and 18
        // white, which matches the dashes of selBox.
        for (double a = 0; a < 360; a += 6)
        {
            const double rad = a * 3.14159265 / 180.0;
            const int x = u(8 + 7 * std::cos(rad)), y = u(8 - 5.5 * std::sin(rad));
            s.Fill(x, y, x + 1, y + 1, int(a / 12) % 2 ? RGB(255, 255, 255) : ink);
            s.Fill(x, y, x + 1, y + 1, int(a / 12) % 2 ? RGB(255, 255, 255) : ink);
        }
    }
    else if (g == "lasso" || g == "magnlasso")
    {
        // A full turn makes the loop, and the short line below it is the loose end of the rope.
        arc(8, 6.5, 6, 0, 360, ink, w2);
        s.Line(u(4), u(11), u(3), u(15), ink);
        if (g == "magnlasso")
        {
            // a horseshoe magnet: two red legs with pale tips joined at the bottom
            s.Fill(u(9), u(9), u(11), u(14), RGB(0xCC, 0x22, 0x22));
            s.Fill(u(13), u(9), u(15), u(14), RGB(0xCC, 0x22, 0x22));
            s.Fill(u(9), u(14), u(15), u(16), RGB(0xCC, 0x22, 0x22));
            // The pale tips go over the upper ends of the legs, so they must be painted after
            // them.
            s.Fill(u(9), u(9), u(11), u(10), RGB(0xF4, 0xF4, 0xF4));
            s.Fill(u(13), u(9), u(15), u(10), RGB(0xF4, 0xF4, 0xF4));
        }
    }
    else if (g == "selpaint" || g == "brush")
    {
        // Both glyphs share the brush. For selpaint the tip is ink instead of the accent colour,
        // and a small dashed box is laid over the upper left.
        POINT handle[] = {P(15, 0.5), P(15.5, 1.5), P(8.5, 9.5), P(7, 8)};
        s.Poly(handle, 4, RGB(0x8F, 0x59, 0x02));
        POINT tip[] = {P(6.5, 8.5), P(8, 10), P(5.5, 13.5), P(1, 15), P(2.5, 11)};
        s.Poly(tip, 5, g == "brush" ? accent : ink);
        if (g == "selpaint")
            selBox(1, 1, 9, 8);
    }
    else if (g == "drop" || g == "decolor")
    {
        POINT drop[] = {P(8, 1), P(12.5, 8), P(13, 11), P(11, 14), P(8, 15), P(5, 14), P(3, 11), P(3.5, 8)};
        s.Poly(drop, 8, g == "drop" ? accent : RGB(0x90, 0x90, 0x90));
        if (g == "decolor")
            s.Line(u(1), u(15), u(15), u(1), RGB(0xCC, 0x22, 0x22));
    }
    else if (g == "sharpen")
    {
        // The smaller triangle inside covers all but a border of the dark one, which takes the
        // place of an outline.
        POINT tri[] = {P(8, 1), P(15, 14), P(1, 14)};
        s.Poly(tri, 3, ink);
        POINT in[] = {P(8, 5), P(12, 12.5), P(4, 12.5)};
        s.Poly(in, 3, RGB(0xB8, 0xCC, 0xE4));
    }
    else if (g == "pen")
    {
        POINT body[] = {P(12, 1), P(15, 4), P(5, 14), P(2, 11)};
        s.Poly(body, 4, accent);
        // The nib starts at the two points where the body ends, (2, 11) and (5, 14), so no gap
        // opens between them at any size.
        POINT nib[] = {P(2, 11), P(5, 14), P(1, 15)};
        s.Poly(nib, 3, ink);
    }
    else if (g == "swatch")
    {
        // Three squares, each one unit smaller on every side, leave a dark and a white border
        // around the colour. They have to be painted from large to small.
        s.Fill(u(1), u(1), u(15), u(15), ink);
        s.Fill(u(2), u(2), u(14), u(14), RGB(255, 255, 255));
        s.Fill(u(3), u(3), u(13), u(13), accent);
    }
    else if (g == "scale" || g == "grow" || g == "shrink")
    {
        s.Frame(u(1), u(1), u(15), u(15), RGB(0x90, 0x90, 0x90));
        // Only shrink uses the small square, 5 to 11; scale and grow both use 3 to 13 and differ
        // in its colour alone. The corner lines are drawn afterwards so that they stay visible on
        // top of the square.
        const bool in = g == "shrink";
        s.Fill(u(in ? 5 : 3), u(in ? 5 : 3), u(in ? 11 : 13), u(in ? 11 : 13),
               g == "scale" ? accent : RGB(0xB8, 0xCC, 0xE4));
        s.Line(u(1), u(1), u(5), u(5), ink);
        s.Line(u(14), u(14), u(10), u(10), ink);
        s.Line(u(14), u(1), u(10), u(5), ink);
        s.Line(u(1), u(14), u(5), u(10), ink);
    }
    else if (g == "rotl" || g == "rotr" || g == "rot180")
    {
        // Three quarters of a circle ending at the bottom, the head pointing the way of the turn;
        // the half turn is the upper half ending at the right.
        if (g == "rot180")
        {
            // The arc ends on the right at (13.5, 9) and the head sits just below, pointing down,
            // which makes the turn clockwise.
            arc(8, 9, 5.5, 0, 180, accent, w2 + 1);
            arrowHead(13.5, 10, 0, 1, dark);
        }
        else
        {
            const bool left = g == "rotl";
            // Left runs from 0 over the top to 270 degrees and leaves the lower right quarter
            // open; right runs from -90 to 180 and leaves the lower left one open. Both have an
            // end at the bottom, (8, 13), where the head points into the open quarter.
            arc(8, 7.5, 5.5, left ? 0 : -90, left ? 270 : 180, accent, w2 + 1);
            arrowHead(left ? 9 : 7, 13, left ? 1 : -1, 0, dark);
        }
    }
    else if (g == "skew" || g == "perspective" || g == "deform")
    {
        // The corners must be listed in order around the shape, because the loop below joins each
        // one to the next, and the remainder by 4 leads the last back to the first. The corner
        // handles are 3 pixels wide whatever the icon's size.
        POINT q[4];
        if (g == "skew")
            q[0] = P(5, 3), q[1] = P(15, 3), q[2] = P(11, 13), q[3] = P(1, 13);
        else if (g == "perspective")
            q[0] = P(5, 3), q[1] = P(11, 3), q[2] = P(15, 13), q[3] = P(1, 13);
        else
            q[0] = P(2, 2), q[1] = P(14, 4), q[2] = P(12, 14), q[3] = P(3, 12);
        s.Poly(q, 4, RGB(0xB8, 0xCC, 0xE4));
        for (int i = 0; i < 4; ++i)
        {
            s.Line(q[i].x, q[i].y, q[(i + 1) % 4].x, q[(i + 1) % 4].y, ink);
            s.Fill(q[i].x - 1, q[i].y - 1, q[i].x + 2, q[i].y + 2, dark);
        }
    }
    else if (g == "mirrorh" || g == "mirrorv")
    {
        // The second triangle is the first one reflected about unit 8, so 1 becomes 15 and 7
        // becomes 9; a change to one needs the same change in the other. The + 1 in the axis line
        // keeps it visible at 16 pixels, where 7.75 and 8.25 both round to 8.
        const bool h = g == "mirrorh";
        POINT a[] = {h ? P(1, 13) : P(3, 1), h ? P(7, 3) : P(13, 7), h ? P(7, 13) : P(3, 7)};
        POINT b[] = {h ? P(15, 13) : P(3, 15), h ? P(9, 3) : P(13, 9), h ? P(9, 13) : P(3, 9)};
        s.Poly(a, 3, accent);
        s.Poly(b, 3, RGB(0xB8, 0xCC, 0xE4));
        if (h)
            s.Fill(u(7.75), u(0), u(8.25) + 1, u(16), ink);
        else
            s.Fill(u(0), u(7.75), u(16), u(8.25) + 1, ink);
    }
    else if (g == "check")
    {
        POINT c[] = {P(1, 8), P(3.5, 5.5), P(6.5, 8.5), P(13, 2), P(15.5, 4.5), P(6.5, 13.5)};
        s.Poly(c, 6, RGB(0x4E, 0x9A, 0x06));
    }
    else if (g == "cross")
    {
        // The second bar is the first with x replaced by 16 - x, so the two cross exactly in the
        // middle of the grid.
        POINT a[] = {P(2, 4), P(4, 2), P(14, 12), P(12, 14)};
        POINT b[] = {P(12, 2), P(14, 4), P(4, 14), P(2, 12)};
        s.Poly(a, 4, RGB(0xCC, 0x22, 0x22));
        s.Poly(b, 4, RGB(0xCC, 0x22, 0x22));
    }
    else if (g == "dent" || g == "bump")
    {
        s.Disc(u(1), u(1), u(15), u(15), RGB(0xB8, 0xCC, 0xE4), ink);
        // Both share the same three discs and differ only in shading: a bump gets lighter towards
        // the centre, a dent darker.
        const bool out = g == "bump";
        s.Disc(u(4), u(4), u(12), u(12), out ? RGB(0xF4, 0xF8, 0xFC) : accent, out ? accent : dark);
        s.Disc(u(6.5), u(6.5), u(9.5), u(9.5), out ? RGB(255, 255, 255) : dark,
               out ? RGB(255, 255, 255) : dark);
    }
    else if (g == "explode")
    {
        // Sixteen points, taking turns between a tip and a notch. The tips up, down, left and
        // right reach 7.5 units from the centre, the diagonal ones 6 units along each axis.
        POINT burst[] = {P(8, 0.5), P(9.5, 5),  P(14, 2),   P(11, 6.5), P(15.5, 8), P(11, 9.5),
                         P(14, 14), P(9.5, 11), P(8, 15.5), P(6.5, 11), P(2, 14),   P(5, 9.5),
                         P(0.5, 8), P(5, 6.5),  P(2, 2),    P(6.5, 5)};
        s.Poly(burst, 16, RGB(0xF2, 0x8C, 0x1C));
        s.Disc(u(5.5), u(5.5), u(10.5), u(10.5), RGB(0xFC, 0xE9, 0x4F), RGB(0xFC, 0xE9, 0x4F));
    }
    else if (g == "sort")
    {
        // Each bar is 2.5 units longer than the one above it, ending at 4, 6.5, 9 and 11.5, so
        // even the longest stops short of the arrow's shaft at 12.
        for (int i = 0; i < 4; ++i)
            s.Fill(u(1), u(2 + i * 3.5), u(4 + i * 2.5), u(4 + i * 3.5), ink);
        s.Fill(u(12), u(1), u(13.5), u(11), accent);
        arrowHead(12.75, 12, 0, 1, accent);
    }
    else if (g == "filter")
    {
        // The spout's lower edge slants because its two sides end at different heights, 15 on the
        // right and 13 on the left.
        POINT funnel[] = {P(1, 2), P(15, 2), P(9.5, 8.5), P(9.5, 15), P(6.5, 13), P(6.5, 8.5)};
        s.Poly(funnel, 6, accent);
    }
    else
        throw std::runtime_error("no glyph " + g);
}

} // namespace skingen
