/*
 * Draws the whole skin set from a manifest of required names and writes it to disk. The
 * constructor reads the manifest; Build then fills one SkinFile per descriptor, checks that each
 * listed name was made, and only after that writes files. Pieces go through small helpers that
 * reserve a place on the sheet, run a drawing lambda there and record the position under the
 * piece's name. Names for icon buttons and icon snippets come from the manifest, while frames,
 * bars and controls have their names fixed in the code. WritePreview reads the sheets that Build
 * leaves in m_files, so it belongs after Build.
 */
#include "SkinSetBuilder.h"

#include "CursorSet.h"
#include "Palette.h"
#include "Png.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace skingen
{

using namespace palette;

namespace
{

// Shared by the sheets of all descriptors; WritePreview relies on it when it copies full rows.
constexpr int kSheetWidth = 512;

// The frame's measures, written into the descriptor and used to size the pieces.
constexpr int kBorder = 4;
constexpr int kTitle = 24;
constexpr int kMenu = 20;
constexpr int kCaptionW = 18, kCaptionH = 16;
// Centres the caption buttons in the title bar: 4 + (24 - 16) / 2 = 8, counted from the window's
// top edge.
constexpr int kButtonTop = kBorder + (kTitle - kCaptionH) / 2;
constexpr int kChildW = 16, kChildH = 14;
// kScroll and kArrowThick have to stay equal: the arrow pieces are kArrowThick high, but their
// background is painted kScroll rows high.
constexpr int kScroll = 15, kArrowLen = 17, kArrowThick = 15, kThumbEnd = 3, kGripLen = 9;

// Colour of one title bar row, for rows 0 to kTitle - 1. Row 1 gets 0 percent of the bottom colour
// and row 23 gets 22 * 100 / 22 = 100. Frame, corners and caption buttons all draw on it, so their
// shades match where they meet.
COLORREF TitleRow(int row, bool active)
{
    // one highlight row at the top, then the gradient
    if (row == 0)
        return Mix(active ? kTitleTop : kTitleTopInactive, RGB(255, 255, 255), 25);
    return Mix(active ? kTitleTop : kTitleTopInactive, active ? kTitleBottom : kTitleBottomInactive,
               (row - 1) * 100 / (kTitle - 2));
}

// The same piece drawn for the five states side by side, each on its own block.
template <class Draw> void FivePhases(SkinFile& f, const std::string& name, int w, int h, Draw draw)
{
    // The index is the state: 0 normal, 1 hot, 2 pressed, 3 disabled, 4 latched. The descriptor
    // lists the positions in this same order, so it must not change.
    POINT pos[5];
    for (int state = 0; state < 5; ++state)
    {
        pos[state] = f.Canvas().Place(w, h);
        draw(f.Canvas(), int(pos[state].x), int(pos[state].y), state);
    }
    f.AddButtonPhases(name, w, h, pos);
}

template <class Draw> void TwoPhases(SkinFile& f, const std::string& name, int w, int h, Draw draw)
{
    // The active picture comes first, as AddBorderPhases takes it; `draw` learns from its flag
    // which of the two it paints.
    const POINT active = f.Canvas().Place(w, h);
    draw(f.Canvas(), int(active.x), int(active.y), true);
    const POINT inactive = f.Canvas().Place(w, h);
    draw(f.Canvas(), int(inactive.x), int(inactive.y), false);
    f.AddBorderPhases(name, w, h, active, inactive);
}

template <class Draw> void OneSnippet(SkinFile& f, const std::string& name, int w, int h, Draw draw)
{
    // A single position without states; `draw` has to stay within w x h, as nothing clips it to
    // its place.
    const POINT p = f.Canvas().Place(w, h);
    draw(f.Canvas(), int(p.x), int(p.y));
    f.AddSnippet(name, p.x, p.y, w, h);
}

// One of dx and dy is -1 or 1; dy counts only when dx is 0.
void Triangle(Sheet& s, int cx, int cy, int r, int dx, int dy, COLORREF c)
{
    // a solid triangle pointing along (dx, dy), r pixels from the centre to the tip
    POINT t[3];
    if (dx)
    {
        // With cx = 8, r = 3 and dx = 1 the tip lies at column 11 and the base at column 6, one
        // pixel nearer to the centre than the tip.
        t[0] = {cx + dx * r, cy};
        t[1] = {cx - dx * (r - 1), cy - r};
        t[2] = {cx - dx * (r - 1), cy + r};
    }
    else
    {
        t[0] = {cx, cy + dy * r};
        t[1] = {cx - r, cy - dy * (r - 1)};
        t[2] = {cx + r, cy - dy * (r - 1)};
    }
    s.Poly(t, 3, c);
}

} // namespace

// Common face of the flat buttons. States 0 and 3 get no box, so a disabled button differs only by
// what the caller draws on top.
void DrawButtonFace(Sheet& s, int x, int y, int w, int h, int state, COLORREF bg)
{
    // Laid down first, because the rounded boxes leave their corner pixels unpainted.
    s.Fill(x, y, x + w, y + h, bg);
    switch (state)
    {
    case 1:
        s.RoundBox(x, y, x + w, y + h, 3, kHotFill, kHotLine);
        break;
    case 2:
        s.RoundBox(x, y, x + w, y + h, 3, kPressedFill, kAccentDark);
        break;
    case 4:
        s.RoundBox(x, y, x + w, y + h, 3, kDownFill, kAccent);
        s.Fill(x + 2, y + h - 2, x + w - 2, y + h - 1, kAccent); // the latched bar
        break;
    default:
        break;
    }
}

// Draws the picture mark at any size from fractions of `size`. At 16 the margin is 2, the inner
// picture spans 2 to 14 and the sky ends at row 10. The order is back to front: card, sky, hill,
// sun, white frame.
void DrawMark(Sheet& s, int x, int y, int size)
{
    // The lower limit of 2 keeps the rounding visible when size / 6 would fall below it.
    const int r = std::max(2, size / 6);
    s.RoundBox(x, y, x + size, y + size, r, kAccent, kAccentDark);
    s.VGradient(x + size / 8, y + size / 8, x + size - size / 8, y + size * 5 / 8, RGB(0x9F, 0xCB, 0xF5),
                RGB(0xE4, 0xF1, 0xFC));
    const int l = x + size / 8, t = y + size / 8, rr = x + size - size / 8, b = y + size - size / 8;
    // A ridge in tenths of the inner box, closed along the bottom edge. Multiplying before
    // dividing keeps the precision: in a box of 12 pixels, 6 tenths give 7.
    POINT hill[] = {{l, b},
                    {l, t + (b - t) * 6 / 10},
                    {l + (rr - l) * 4 / 10, t + (b - t) * 3 / 10},
                    {l + (rr - l) * 6 / 10, t + (b - t) * 5 / 10},
                    {l + (rr - l) * 8 / 10, t + (b - t) * 4 / 10},
                    {rr, t + (b - t) * 6 / 10},
                    {rr, b}};
    s.Poly(hill, 7, RGB(0x2F, 0x6B, 0x3A));
    const int sun = std::max(2, size / 6);
    s.Disc(rr - sun - size / 16, t + size / 16, rr - size / 16, t + sun + size / 16, RGB(0xFC, 0xD3, 0x4F),
           RGB(0xFC, 0xD3, 0x4F));
    // Drawn last so that hill and sun cannot cover it.
    s.Frame(l, t, rr, b, RGB(255, 255, 255));
}

// Reads lines of the form "file section name"; empty lines and those starting with '#' are
// skipped, and further words on a line are ignored. A line with fewer than three words stops the
// build with an exception.
SkinSetBuilder::SkinSetBuilder(const std::string& manifestPath, const std::string& themeFolder)
    : m_icons(themeFolder)
{
    std::ifstream in(manifestPath);
    if (!in)
        throw std::runtime_error("cannot read " + manifestPath);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string file, section, name;
        if (!(words >> file >> section >> name))
            throw std::runtime_error("bad manifest line: " + line);
        // The map sorts its keys, so the order of first mention is kept separately; it has to be
        // tested before the entry below creates the key.
        if (!m_manifest.count(file))
            m_fileOrder.push_back(file);
        m_manifest[file].push_back({section, name});
    }
}

// Returns the names in manifest order, each one once even if the manifest repeats it. An unknown
// file gives an empty list.
std::vector<std::string> SkinSetBuilder::Names(const std::string& file, const std::string& section) const
{
    std::vector<std::string> out;
    auto it = m_manifest.find(file);
    if (it != m_manifest.end())
        for (const Entry& e : it->second)
            if (e.section == section && std::find(out.begin(), out.end(), e.name) == out.end())
                out.push_back(e.name);
    return out;
}

// Makes the descriptor on first use and returns the same one afterwards, so several steps of Build
// can add to one file. The reference stays valid while others are added, because the map holds
// pointers.
SkinFile& SkinSetBuilder::File(const std::string& name)
{
    auto& slot = m_files[name];
    if (!slot)
    {
        std::string image;
        // Cuts the five characters of ".skin": "Main.skin" gets "Main.jpg". Other names must
        // therefore be at least that long. "General.skin" holds only colours and gets no sheet.
        if (name != "General.skin")
            image = name.substr(0, name.size() - 5) + ".jpg";
        slot = std::make_unique<SkinFile>(name, image, kSheetWidth, kSurface);
    }
    return *slot;
}

// Fills the descriptors, checks them against the manifest, then writes them. An exception while
// drawing or checking leaves the output folders untouched.
void SkinSetBuilder::Build(const std::string& folder, const std::string& cursorFolder)
{
    FormSkin(File("PicWin.skin"), false);
    FormSkin(File("Main.skin"), true);
    Controls(File("Controls.skin"));
    ToolBarSkin(File("MainTb.skin"), 32, 2);
    // This descriptor gets bar pieces first and icon buttons next, both on one sheet.
    ToolBarSkin(File("ToolsTb.skin"), 32, 2);
    IconButtons(File("ToolsTb.skin"), 28, 24, 16, kSurface);
    IconButtons(File("MainTbIcons.skin"), 28, 28, 22, kSurface);
    IconButtons(File("ToolsTbIcons.skin"), 28, 28, 22, kSurface);
    IconButtons(File("ToolParamsTbIcons.skin"), 24, 24, 16, kPanel);
    IconButtons(File("ToolsTbIcons_LiquidColor.skin"), 28, 28, 22, kSurface);
    IconButtons(File("Browser.skin"), 28, 28, 22, kSurface);
    // Icons.skin holds its icons in two forms, as five-state buttons and as plain snippets,
    // according to the section the manifest names.
    IconButtons(File("Icons.skin"), 24, 24, 16, kSurface);
    IconSnippets(File("Icons.skin"), 16, kSurface);
    Tutor(File("Tutor.skin"));
    General(File("General.skin"));

    // Every name of the manifest must have been made.
    std::string missing;
    // The "cursors" entries are passed over, as they go to CursorSet below. The count test comes
    // before the lookup, so a file that was never made is reported without adding an empty slot to
    // m_files.
    for (const std::string& file : m_fileOrder)
        for (const Entry& e : file == "cursors" ? std::vector<Entry>{} : m_manifest[file])
            if (!m_files.count(file) || !m_files[file]->Has(e.section, e.name))
                missing += " " + file + ":" + e.section + ":" + e.name;
    // Gaps are collected first, so one run reports them all.
    if (!missing.empty())
        throw std::runtime_error("the skin set lacks" + missing);
    for (const auto& [name, file] : m_files)
        file->Write(folder);
    Splash(folder);
    TrackBar(folder);
    CursorSet::Write(cursorFolder, Names("cursors", "CURSOR"));
}

// Builds the descriptor of a window frame: measures, borders, title bar, caption buttons, menu bar
// and scroll bars. The measures written as attributes are the constants that size the pieces, so
// the two cannot drift apart. `mainWindow` only adds the large logo at the end.
void SkinSetBuilder::FormSkin(SkinFile& f, bool mainWindow)
{
    f.AddAttribute("BorderSize", "Left", std::to_string(kBorder));
    f.AddAttribute("BorderSize", "Top", std::to_string(kBorder));
    f.AddAttribute("BorderSize", "Right", std::to_string(kBorder));
    f.AddAttribute("BorderSize", "Bottom", std::to_string(kBorder));
    f.AddAttribute("MenuBar", "Height", std::to_string(kMenu));
    f.AddAttribute("TitleBar", "Height", std::to_string(kTitle));
    f.AddAttribute("TitleBar", "ButtonGap", "2");
    f.AddAttribute("TitleBar", "ButtonOffsetTop", std::to_string(kButtonTop));
    f.AddAttribute("TitleBar", "ButtonOffsetRight", "4");
    // Gives 4 + (24 - 16) / 2 = 8, which centres a 16-pixel icon in the title bar.
    f.AddAttribute("TitleBar", "IconOffsetY", std::to_string(kBorder + (kTitle - 16) / 2));
    f.AddAttribute("TitleBar:Caption", "Show", "true");
    f.AddAttribute("TitleBar:Caption", "OffsetY", "5");
    f.AddAttribute("TitleBar:Caption:Font", "Family", "DejaVu Sans");
    f.AddAttribute("TitleBar:Caption:Font", "Height", "12");
    // Attribute colours are written in decimal, here 16777215.
    f.AddAttribute("TitleBar:Caption:Font", "ColorActive", std::to_string(0xFFFFFF));
    f.AddAttribute("TitleBar:Caption:Font", "ColorInactive", std::to_string(0x404040));
    f.AddAttribute("TitleBar:Logo", "Show", "false");
    f.AddAttribute("TitleBar:Logo", "Center", "false");
    f.AddAttribute("TitleBar:Logo", "OffsetY", "0");
    f.AddAttribute("TitleBar:RightLogo", "Show", "false");
    f.AddAttribute("TitleBar:RightLogo", "OffsetY", "0");
    f.AddAttribute("ScrollBar", "Size", std::to_string(kScroll));
    f.AddAttribute("ScrollBar", "ButtonWidth", std::to_string(kArrowLen));
    f.AddAttribute("ScrollBar", "ButtonHeight", std::to_string(kArrowThick));
    f.AddAttribute("ScrollBar", "EndPartSize", "1");
    f.AddAttribute("ScrollBar", "GripperEndSize", std::to_string(kThumbEnd));

    // The upper corners cover the border and the title bar together, 28 rows.
    const int top = kBorder + kTitle;
    // Corners and edges: a one-pixel outline, the frame in the title bar's colour inside it.
    auto corner = [&](Sheet& s, int x, int y, bool active, bool left, bool upper)
    {
        const int h = upper ? top : kBorder;
        const COLORREF outline = active ? kFrameOutline : kFrameOutlineInactive;
        for (int row = 0; row < h; ++row)
        {
            // Rows within the top border repeat the highlight row, and the rows below follow the
            // title gradient. The lower corners use the gradient's last colour, which the side
            // edges also use, so the frame runs on without a step.
            COLORREF c = upper ? (row < kBorder ? TitleRow(0, active) : TitleRow(row - kBorder, active))
                               : TitleRow(kTitle - 1, active);
            s.Fill(x, y + row, x + kBorder, y + row + 1, c);
        }
        // The outline goes on after the fill, on the outer column and the outer row of the corner.
        s.Fill(left ? x : x + kBorder - 1, y, left ? x + 1 : x + kBorder, y + h, outline);
        s.Fill(x, upper ? y : y + h - 1, x + kBorder, upper ? y + 1 : y + h, outline);
    };
    TwoPhases(f, "TopLeft", kBorder, top,
              [&](Sheet& s, int x, int y, bool a) { corner(s, x, y, a, true, true); });
    TwoPhases(f, "TopRight", kBorder, top,
              [&](Sheet& s, int x, int y, bool a) { corner(s, x, y, a, false, true); });
    TwoPhases(f, "BottomLeft", kBorder, kBorder,
              [&](Sheet& s, int x, int y, bool a) { corner(s, x, y, a, true, false); });
    TwoPhases(f, "BottomRight", kBorder, kBorder,
              [&](Sheet& s, int x, int y, bool a) { corner(s, x, y, a, false, false); });
    // Edges are bands: the left and right ones repeat their first row, top and bottom their first column.
    auto edge = [&](Sheet& s, int x, int y, bool a, bool vertical, bool outerFirst)
    {
        const COLORREF frame = TitleRow(kTitle - 1, a), outline = a ? kFrameOutline : kFrameOutlineInactive;
        for (int i = 0; i < kBorder; ++i)
        {
            // Counts from the outside of the window inwards; the right and bottom edges run the
            // other way, so that their outline lands on the outer side.
            const int k = outerFirst ? i : kBorder - 1 - i;
            // Outline outside, two pixels of frame colour, then a darker inner line mixed with 40
            // percent outline.
            const COLORREF c = k == 0 ? outline : k == kBorder - 1 ? Mix(frame, outline, 40) : frame;
            if (vertical)
                s.Fill(x + i, y, x + i + 1, y + 1, c);
            else
                s.Fill(x, y + i, x + 1, y + i + 1, c);
        }
    };
    TwoPhases(f, "Left", kBorder, 1, [&](Sheet& s, int x, int y, bool a) { edge(s, x, y, a, true, true); });
    TwoPhases(f, "Right", kBorder, 1, [&](Sheet& s, int x, int y, bool a) { edge(s, x, y, a, true, false); });
    TwoPhases(f, "Bottom", 1, kBorder,
              [&](Sheet& s, int x, int y, bool a) { edge(s, x, y, a, false, false); });
    TwoPhases(f, "Top", 1, kBorder,
              [&](Sheet& s, int x, int y, bool a)
              {
                  // One outline pixel, then the highlight row's colour, as in the upper corners.
                  s.Fill(x, y, x + 1, y + 1, a ? kFrameOutline : kFrameOutlineInactive);
                  s.Fill(x, y + 1, x + 1, y + kBorder, TitleRow(0, a));
              });
    TwoPhases(f, "GradientTitleBar", 1, kTitle,
              [&](Sheet& s, int x, int y, bool a)
              {
                  for (int row = 0; row < kTitle; ++row)
                      s.Fill(x, y + row, x + 1, y + row + 1, TitleRow(row, a));
              });
    auto logo = [&](Sheet& s, int x, int y, bool a, int w)
    {
        // The gradient is painted under the mark and text, so the logo blends into the title bar
        // it sits on.
        for (int row = 0; row < kTitle; ++row)
            s.Fill(x, y + row, x + w, y + row + 1, TitleRow(row, a));
        DrawMark(s, x + 2, y + 4, 16);
        s.Text(x + 22, y + 4, "Brovista", 12, a ? RGB(255, 255, 255) : RGB(0x40, 0x40, 0x40), true);
    };
    // Both logos share one picture, while the settings above have them switched off.
    TwoPhases(f, "Logo", 84, kTitle, [&](Sheet& s, int x, int y, bool a) { logo(s, x, y, a, 84); });
    TwoPhases(f, "RightLogo", 84, kTitle, [&](Sheet& s, int x, int y, bool a) { logo(s, x, y, a, 84); });
    TwoPhases(f, "ResizeGripper", kScroll, kScroll,
              [&](Sheet& s, int x, int y, bool)
              {
                  s.Fill(x, y, x + kScroll, y + kScroll, kTrack);
                  // Six dots in a triangle towards the lower right corner: row i of the loop lays
                  // i + 1 dots on one diagonal, 4 pixels apart. The first is at (11, 11), the last
                  // diagonal runs from (11, 3) to (3, 11).
                  for (int i = 0; i < 3; ++i)
                      for (int j = 0; j <= i; ++j)
                      {
                          const int px = x + kScroll - 4 - j * 4, py = y + kScroll - 4 - (i - j) * 4;
                          s.Fill(px, py, px + 2, py + 2, kThumbPressed);
                      }
              });

    // Caption buttons: small raised faces of their own, so that they read the same on the active
    // (blue) and the inactive (grey) title bar, which they share; the corners take a blend of both.
    auto caption = [&](Sheet& s, int x, int y, int state, int w, int h, int firstRow, const std::string& what)
    {
        // Paints the title bar behind the button, starting at the gradient row where the button
        // will sit. With firstRow = 4 and 16 rows it uses rows 4 to 19, half active and half
        // inactive.
        for (int row = 0; row < h; ++row)
            s.Fill(x, y + row, x + w, y + row + 1,
                   Mix(TitleRow(firstRow + row, true), TitleRow(firstRow + row, false), 50));
        const bool close = what == "Close" || what == "MaxChildClose";
        COLORREF face = RGB(0xEE, 0xF1, 0xF5);
        COLORREF border = RGB(0x5C, 0x6B, 0x80);
        COLORREF ink = RGB(0x2E, 0x38, 0x46);
        // Close turns red when hot or pressed while the other buttons stay in blue and grey tones.
        // State 4 looks like state 2 except for the shift of the symbol, and state 0 keeps the
        // colours above.
        if (state == 1)
        {
            face = close ? RGB(0xE0, 0x4A, 0x3F) : RGB(0xFF, 0xFF, 0xFF);
            border = close ? RGB(0xB0, 0x2A, 0x22) : RGB(0x3B, 0x6E, 0xB5);
            ink = close ? RGB(0xFF, 0xFF, 0xFF) : RGB(0x1F, 0x4E, 0x8C);
        }
        else if (state == 2 || state == 4)
        {
            face = close ? RGB(0xB0, 0x2A, 0x22) : RGB(0xC6, 0xD0, 0xDE);
            border = close ? RGB(0x8A, 0x1E, 0x18) : RGB(0x3B, 0x4A, 0x5E);
            ink = close ? RGB(0xFF, 0xFF, 0xFF) : RGB(0x1C, 0x24, 0x30);
        }
        else if (state == 3)
        {
            face = RGB(0xE4, 0xE6, 0xEA);
            border = RGB(0xA4, 0xAA, 0xB3);
            ink = RGB(0xA8, 0xAE, 0xB6);
        }
        s.RoundBox(x, y, x + w, y + h, 1, face, border);
        // For 18 x 16 this puts the centre at (9, 8) with r = 5, and the symbols below are built
        // around it.
        const int cx = x + w / 2, cy = y + h / 2, r = std::min(w, h) / 4 + 1;
        // Moves the symbol one pixel right and down while the button is pressed.
        const int o = state == 2 ? 1 : 0;
        if (what == "Minimize" || what == "MaxChildMinimize")
            s.Fill(cx - r + o, cy + r - 1 + o, cx + r + o, cy + r + 1 + o, ink);
        else if (what == "Maximize")
        {
            s.Frame(cx - r + o, cy - r + o, cx + r + 1 + o, cy + r + 1 + o, ink);
            // Doubles the top line of the frame, as a window's title bar.
            s.Fill(cx - r + o, cy - r + 1 + o, cx + r + 1 + o, cy - r + 2 + o, ink);
        }
        else if (what == "Restore" || what == "MaxChildRestore")
        {
            // Two window outlines shifted by two pixels against each other; neither is filled, so
            // both stay visible where they overlap.
            s.Frame(cx - r + 2 + o, cy - r + o, cx + r + 1 + o, cy + r - 2 + o, ink);
            s.Frame(cx - r + o, cy - r + 2 + o, cx + r - 1 + o, cy + r + 1 + o, ink);
        }
        else if (close)
            for (int d = -r; d <= r; ++d)
            {
                // Each step is two pixels wide, which makes the diagonals of the cross heavier
                // than single pixels would.
                s.Fill(cx + d + o, cy + d + o, cx + d + 2 + o, cy + d + 1 + o, ink);
                s.Fill(cx + d + o, cy - d + o, cx + d + 2 + o, cy - d + 1 + o, ink);
            }
    };
    // The first gradient row is kButtonTop - kBorder = 4, since gradient rows count from below the
    // top border.
    for (const char* what : {"Minimize", "Maximize", "Restore", "Close"})
        FivePhases(f, what, kCaptionW, kCaptionH,
                   [&](Sheet& s, int x, int y, int st)
                   { caption(s, x, y, st, kCaptionW, kCaptionH, kButtonTop - kBorder, what); });
    // The window icon has five phases like the buttons, but looks the same in each, so the state
    // is ignored.
    FivePhases(f, "Icon", 16, 16,
               [&](Sheet& s, int x, int y, int)
               {
                   // Gradient rows 4 to 19 match the IconOffsetY set above: 8 rows from the window
                   // edge are 4 below the border.
                   for (int row = 0; row < 16; ++row)
                       s.Fill(x, y + row, x + 16, y + row + 1, TitleRow((kTitle - 16) / 2 + row, true));
                   DrawMark(s, x, y, 16);
               });
    // The maximised child's buttons sit on the menu bar, drawn in the bar's ink.
    auto child = [&](Sheet& s, int x, int y, int state, const std::string& what)
    {
        // A disabled button keeps the plain face and shows its state through the pale ink alone.
        DrawButtonFace(s, x, y, kChildW, kChildH, state == 3 ? 0 : state, kSurface);
        const COLORREF ink = state == 3 ? kBarLine : kInk;
        const int cx = x + kChildW / 2, cy = y + kChildH / 2, r = 3;
        if (what == "MaxChildMinimize")
            s.Fill(cx - r, cy + r - 1, cx + r + 1, cy + r + 1, ink);
        else if (what == "MaxChildRestore")
        {
            s.Frame(cx - r + 2, cy - r - 1, cx + r + 2, cy + r - 1, ink);
            s.Frame(cx - r, cy - r + 1, cx + r, cy + r + 1, ink);
        }
        else
            for (int d = -r; d <= r; ++d)
            {
                // Two diagonals of seven single pixels crossing at the centre, thinner than the
                // cross in the title bar.
                s.Fill(cx + d, cy + d, cx + d + 1, cy + d + 1, ink);
                s.Fill(cx + d, cy - d, cx + d + 1, cy - d + 1, ink);
            }
    };
    for (const char* what : {"MaxChildMinimize", "MaxChildRestore", "MaxChildClose"})
        FivePhases(f, what, kChildW, kChildH,
                   [&](Sheet& s, int x, int y, int st) { child(s, x, y, st, what); });
    OneSnippet(f, "MenuBarGradient", 1, kMenu,
               [&](Sheet& s, int x, int y)
               {
                   // One column of the menu bar: 19 rows of surface and a dividing line in the
                   // last row.
                   s.Fill(x, y, x + 1, y + kMenu - 1, kSurface);
                   s.Fill(x, y + kMenu - 1, x + 1, y + kMenu, kBarLine);
               });

    // Horizontal scroll bar; the vertical one is made from these by turning them.
    auto track = [&](Sheet& s, int x, int y, int w)
    {
        // Every scroll bar piece starts from this background, so arrows, thumb and empty track
        // join without a seam.
        s.Fill(x, y, x + w, y + kScroll, kTrack);
        s.Fill(x, y, x + w, y + 1, kTrackLine);
    };
    // The gradient and the two ends are the same single column; their width of 1 agrees with
    // EndPartSize above.
    OneSnippet(f, "ScrollBarGradient", 1, kScroll, [&](Sheet& s, int x, int y) { track(s, x, y, 1); });
    OneSnippet(f, "ScrollBarLeft", 1, kScroll, [&](Sheet& s, int x, int y) { track(s, x, y, 1); });
    OneSnippet(f, "ScrollBarRight", 1, kScroll, [&](Sheet& s, int x, int y) { track(s, x, y, 1); });
    // The sign is also the direction of the arrow's tip.
    for (int dir : {-1, 1})
        FivePhases(f, dir < 0 ? "ArrowLeft" : "ArrowRight", kArrowLen, kArrowThick,
                   [&](Sheet& s, int x, int y, int st)
                   {
                       track(s, x, y, kArrowLen);
                       // In the normal and disabled states the arrow lies on the bare track;
                       // otherwise a rounded face appears below it, with a darker border unless it
                       // is merely hot.
                       if (st == 1 || st == 2 || st == 4)
                           s.RoundBox(x + 1, y + 2, x + kArrowLen - 1, y + kArrowThick - 1, 2,
                                      st == 1 ? kThumb : kThumbHot, st == 1 ? kThumb : kThumbPressed);
                       // The centre is (8, 8) and the tip 3 columns from it. A disabled arrow
                       // takes the thumb's pale colour, a pressed one the dark ink.
                       Triangle(s, x + kArrowLen / 2, y + kArrowThick / 2 + 1, 3, dir, 0,
                                st == 3   ? kThumb
                                : st == 2 ? kInk
                                          : RGB(0x5A, 0x62, 0x6C));
                   });
    // Disabled falls through to the normal colour, and latched equals pressed.
    auto thumbColour = [](int st) {
        return st == 1 ? kThumbHot : st == 2 || st == 4 ? kThumbPressed : kThumb;
    };
    // The thumb leaves the track's outer rows free: rows 3 .. 12.
    const int t0 = 3, t1 = kScroll - 2;
    FivePhases(f, "GripperGradient", 1, kScroll,
               [&](Sheet& s, int x, int y, int st)
               {
                   track(s, x, y, 1);
                   // t1 is exclusive, so with t1 = 13 the last painted row is 12.
                   s.Fill(x, y + t0, x + 1, y + t1, thumbColour(st));
               });
    FivePhases(f, "GripperCenter", kGripLen, kScroll,
               [&](Sheet& s, int x, int y, int st)
               {
                   track(s, x, y, kGripLen);
                   s.Fill(x, y + t0, x + kGripLen, y + t1, thumbColour(st));
                   // Three grooves in columns 2, 4 and 6 of the 9, in rows 6 to 9, a little darker
                   // than the thumb in its current state.
                   for (int i = 0; i < 3; ++i)
                       s.Fill(x + 2 + i * 2, y + t0 + 3, x + 3 + i * 2, y + t1 - 3,
                              Mix(thumbColour(st), kInk, 35));
               });
    for (int side : {0, 1})
        FivePhases(f, side ? "GripperRight" : "GripperLeft", kThumbEnd, kScroll,
                   [&](Sheet& s, int x, int y, int st)
                   {
                       track(s, x, y, kThumbEnd);
                       const COLORREF c = thumbColour(st);
                       // a rounded end: the outer column is shorter
                       for (int i = 0; i < kThumbEnd; ++i)
                       {
                           // i counts from the outer end inwards, so the right piece mirrors the
                           // left one.
                           const int col = side ? x + kThumbEnd - 1 - i : x + i;
                           // The columns span rows 5 to 10, 4 to 11 and 3 to 12; the innermost has
                           // the full height and meets the thumb's middle part.
                           const int inset = i == 0 ? 2 : i == 1 ? 1 : 0;
                           s.Fill(col, y + t0 + inset, col + 1, y + t1 - inset, c);
                       }
                   });
    // This is a plain snippet of 64 x 64. It may share the name "Logo" with the title bar piece
    // above, because names are kept apart by section.
    if (mainWindow)
        OneSnippet(f, "Logo", 64, 64,
                   [&](Sheet& s, int x, int y)
                   {
                       s.Fill(x, y, x + 64, y + 64, kSurface);
                       DrawMark(s, x + 2, y + 2, 60);
                   });
}

// Makes the pieces of a tool bar for both directions. A horizontal piece is `thickness` high and a
// vertical one is `thickness` wide, and each starts from the same flat background.
void SkinSetBuilder::ToolBarSkin(SkinFile& f, int thickness, int buttonOffset)
{
    f.AddInt("Height", thickness);
    f.AddInt("Width", thickness);
    f.AddInt("ButtonOffsetX", buttonOffset);
    const int n = thickness;
    // Bars are flat: the surface with a light top row and a line at the bottom (right for vertical bars).
    auto across = [&](Sheet& s, int x, int y, int len, bool horizontal)
    {
        if (horizontal)
        {
            s.Fill(x, y, x + len, y + n, kSurface);
            s.Fill(x, y, x + len, y + 1, kBarLight);
            s.Fill(x, y + n - 1, x + len, y + n, kBarLine);
        }
        else
        {
            s.Fill(x, y, x + n, y + len, kSurface);
            s.Fill(x, y, x + 1, y + len, kBarLight);
            s.Fill(x + n - 1, y, x + n, y + len, kBarLine);
        }
    };
    auto gripper = [&](Sheet& s, int x, int y, bool horizontal)
    {
        across(s, x, y, 5, horizontal);
        // For a thickness of 32 the dots start at 7, 10, 13, 16, 19 and 22, which keeps them clear
        // of both bar edges.
        for (int i = 7; i < n - 8; i += 3)
        {
            // px runs along the bar and py across it. For a vertical bar px is therefore a y
            // coordinate, and the fills below swap the two.
            const int px = horizontal ? x + 2 : y + 2, py = horizontal ? y + i : x + i;
            if (horizontal)
            {
                s.Fill(px, py, px + 1, py + 1, RGB(0xA8, 0xA8, 0xA8));
                // A light pixel diagonally below the grey one makes the dot look sunken.
                s.Fill(px + 1, py + 1, px + 2, py + 2, kBarLight);
            }
            else
            {
                s.Fill(py, px, py + 1, px + 1, RGB(0xA8, 0xA8, 0xA8));
                s.Fill(py + 1, px + 1, py + 2, px + 2, kBarLight);
            }
        }
    };
    OneSnippet(f, "HorzGradient", 1, n, [&](Sheet& s, int x, int y) { across(s, x, y, 1, true); });
    OneSnippet(f, "VertGradient", n, 1, [&](Sheet& s, int x, int y) { across(s, x, y, 1, false); });
    OneSnippet(f, "LeftEnd", 5, n, [&](Sheet& s, int x, int y) { gripper(s, x, y, true); });
    OneSnippet(f, "HorzGripper", 5, n, [&](Sheet& s, int x, int y) { gripper(s, x, y, true); });
    OneSnippet(f, "TopEnd", n, 5, [&](Sheet& s, int x, int y) { gripper(s, x, y, false); });
    OneSnippet(f, "VertGripper", n, 5, [&](Sheet& s, int x, int y) { gripper(s, x, y, false); });
    OneSnippet(f, "RightEnd", 5, n,
               [&](Sheet& s, int x, int y)
               {
                   across(s, x, y, 5, true);
                   // Closes the bar with a line in its last column, over the light top row as
                   // well.
                   s.Fill(x + 4, y, x + 5, y + n, kBarLine);
               });
    OneSnippet(f, "BottomEnd", n, 5,
               [&](Sheet& s, int x, int y)
               {
                   across(s, x, y, 5, false);
                   s.Fill(x, y + 4, x + n, y + 5, kBarLine);
               });
    OneSnippet(f, "HorzDivider", 3, n,
               [&](Sheet& s, int x, int y)
               {
                   across(s, x, y, 3, true);
                   // A dark and a light line side by side form a groove. It stops 6 pixels short
                   // of both edges: rows 6 to 25 for a thickness of 32.
                   s.Fill(x + 1, y + 6, x + 2, y + n - 6, kBarLine);
                   s.Fill(x + 2, y + 6, x + 3, y + n - 6, kBarLight);
               });
    OneSnippet(f, "VertDivider", n, 3,
               [&](Sheet& s, int x, int y)
               {
                   across(s, x, y, 3, false);
                   s.Fill(x + 6, y + 1, x + n - 6, y + 2, kBarLine);
                   s.Fill(x + 6, y + 2, x + n - 6, y + 3, kBarLight);
               });
}

// Makes the buttons the manifest lists for this descriptor, all in one size except the "Icon..."
// names of MainTbIcons.skin, which are 20 x 20 with a 16-pixel picture. Names already made are
// skipped, so pieces drawn earlier by other code are neither replaced nor doubled.
void SkinSetBuilder::IconButtons(SkinFile& f, int w, int h, int icon, COLORREF bg)
{
    for (const std::string& name : Names(f.Name(), "ButtonPhases"))
        if (!f.Has("ButtonPhases", name))
        {
            // popup items of the main bars are small
            if (name.rfind("Icon", 0) == 0 && f.Name() == "MainTbIcons.skin")
                IconButton(f, name, 20, 20, 16, bg);
            else
                IconButton(f, name, w, h, icon, bg);
        }
}

void SkinSetBuilder::IconButton(SkinFile& f, const std::string& name, int w, int h, int icon, COLORREF bg)
{
    // Fetched once for the five states. Icon throws for a name it has no picture for, which ends
    // the build before anything is written.
    const raster::OwnedSurface image = m_icons.Icon(name, icon);
    FivePhases(f, name, w, h,
               [&](Sheet& s, int x, int y, int st)
               {
                   DrawButtonFace(s, x, y, w, h, st, bg);
                   const int o = st == 2 ? 1 : 0; // the pressed picture sinks by a pixel
                   // Centres the picture, for example 3 pixels in for 22 on 28, and fades it to
                   // grey for the disabled state.
                   s.Blend(image, x + (w - image.width) / 2 + o, y + (h - image.height) / 2 + o, st == 3);
               });
}

// Icons without states, as large as their picture. Names gives each name once, so no snippet is
// made twice.
void SkinSetBuilder::IconSnippets(SkinFile& f, int size, COLORREF bg)
{
    for (const std::string& name : Names(f.Name(), "Snippets"))
    {
        const raster::OwnedSurface image = m_icons.Icon(name, size);
        OneSnippet(f, name, size, size,
                   [&](Sheet& s, int x, int y)
                   {
                       // The sheet ends up as a JPEG without alpha, so the icon is blended onto
                       // the colour it will stand on.
                       s.Fill(x, y, x + size, y + size, bg);
                       s.Blend(image, x, y, false);
                   });
    }
}

// Makes the pieces of the edit field and the warning icon. The frame is split into side caps and
// one-pixel-wide top and bottom bands, which use the same line and fill colours in each state, so
// they join up.
void SkinSetBuilder::Controls(SkinFile& f)
{
    constexpr int h = 23; // the edit field's height
    // Accent when hot or latched, a paler line when disabled, the normal edit line otherwise.
    auto stateLine = [](int st) { return st == 1 || st == 4 ? kAccent : st == 3 ? kBarLine : kEditLine; };
    // The edit field's frame: three-pixel caps left and right, three rows top and bottom.
    for (int right : {0, 1})
        FivePhases(f, right ? "NeSoloRight" : "NeSoloLeft", 3, h,
                   [&](Sheet& s, int x, int y, int st)
                   {
                       s.Fill(x, y, x + 3, y + h, st == 3 ? kPanel : RGB(255, 255, 255));
                       const int edge = right ? x + 2 : x;
                       // Leaves out the first and last row, and the horizontal lines below leave
                       // out the outer column. The corner pixel thus keeps the fill colour, which
                       // makes the corner look rounded.
                       s.Fill(edge, y + 1, edge + 1, y + h - 1, stateLine(st));
                       // The line covers columns 1 and 2 of the left cap but 0 and 1 of the right
                       // one, always up to the side where the band follows.
                       s.Fill(x + (right ? 0 : 1), y, x + (right ? 2 : 3), y + 1, stateLine(st));
                       s.Fill(x + (right ? 0 : 1), y + h - 1, x + (right ? 2 : 3), y + h, stateLine(st));
                   });
    for (int bottom : {0, 1})
        FivePhases(f, bottom ? "NeSoloGrdBottom" : "NeSoloGrdTop", 1, 3,
                   [&](Sheet& s, int x, int y, int st)
                   {
                       s.Fill(x, y, x + 1, y + 3, st == 3 ? kPanel : RGB(255, 255, 255));
                       // The line is the outermost of the three rows: the first for the top band,
                       // the last for the bottom one.
                       s.Fill(x, y + (bottom ? 2 : 0), x + 1, y + (bottom ? 3 : 1), stateLine(st));
                   });
    const raster::OwnedSurface warn = m_icons.Icon("IconExclamation", 32);
    OneSnippet(f, "IconExclamation", 32, 32,
               [&](Sheet& s, int x, int y)
               {
                   s.Fill(x, y, x + 32, y + 32, kSurface);
                   s.Blend(warn, x, y, false);
               });
    // Its frame settings are read though no window wears them: the same measures as the others.
    f.AddAttribute("BorderSize", "Left", std::to_string(kBorder));
    f.AddAttribute("BorderSize", "Top", std::to_string(kBorder));
    f.AddAttribute("BorderSize", "Right", std::to_string(kBorder));
    f.AddAttribute("BorderSize", "Bottom", std::to_string(kBorder));
    f.AddAttribute("TitleBar", "Height", std::to_string(kTitle));
}

// Makes the three arrow markers and four buttons for brush sizes.
void SkinSetBuilder::Tutor(SkinFile& f)
{
    const std::vector<std::string> snaps = {"SnapOpen", "SnapClosed", "SnapMouseOver"};
    for (const std::string& name : snaps)
        OneSnippet(f, name, 12, 12,
                   [&](Sheet& s, int x, int y)
                   {
                       s.Fill(x, y, x + 12, y + 12, kSurface);
                       // The open marker points down, the other two point right; the mouse-over
                       // marker differs from the closed one only by the accent colour.
                       if (name == "SnapOpen")
                           Triangle(s, x + 6, y + 6, 4, 0, 1, kInk);
                       else
                           Triangle(s, x + 6, y + 6, 4, 1, 0, name == "SnapMouseOver" ? kAccent : kInk);
                   });
    // Brush sizes, growing from the first button to the fourth.
    const int diameters[] = {4, 9, 15, 22};
    for (int i = 0; i < 4; ++i)
    {
        const int d = diameters[i];
        FivePhases(f, "BrushButton" + std::to_string(i + 1), 32, 32,
                   [&](Sheet& s, int x, int y, int st)
                   {
                       DrawButtonFace(s, x, y, 32, 32, st, kSurface);
                       // Centres the dot with integer division: 9 pixels leave 23, so it starts at
                       // 11, half a pixel left of and above the true middle.
                       const int l = x + (32 - d) / 2, t = y + (32 - d) / 2;
                       const COLORREF c = st == 3 ? kThumb : kInk;
                       s.Disc(l, t, l + d, t + d, c, c);
                   });
    }
}

// Adds colours only. This descriptor has no sheet, so no drawing helper may be used on it.
void SkinSetBuilder::General(SkinFile& f)
{
    // Packed 0x00RRGGBB; every surface is a neutral grey.
    const std::pair<const char*, unsigned long> colours[] = {
        {"DialogBg", 0xEDEDED},        {"MainTbBg", 0xEDEDED},           {"PicFrameOutside", 0xA9A9A9},
        {"PicFramePanel", 0xDADADA},   {"FxBrowserBg", 0xE4E4E4},        {"ToolParamsTbBg", 0xF3F3F3},
        {"MenuBtnBgNormal", 0xEDEDED}, {"MenuBtnBgMouseOver", 0xDDDDDD}, {"MenuBtnBgClicked", 0xCACACA},
        {"MenuBtnBorder", 0x8C8C8C},   {"MenuBtnText", 0x202020},
    };
    for (const auto& [name, value] : colours)
        f.AddColor(name, value);
}

void SkinSetBuilder::Splash(const std::string& folder)
{
    constexpr int w = 400, h = 240;
    // A sheet of its own outside m_files, so the splash picture does not show up in the preview.
    Sheet s(w, h, RGB(255, 255, 255));
    // Painted before the mark and the text, which lie partly over it.
    s.VGradient(0, 0, w, 150, RGB(0xF7, 0xF9, 0xFC), RGB(255, 255, 255));
    DrawMark(s, 40, 56, 96);
    s.Text(160, 70, "Brovista", 40, kInk, true);
    s.Text(163, 122, "Photo editor", 16, RGB(0x6A, 0x72, 0x7C), false);
    // A strip of accent colour in the last 6 rows.
    s.Fill(0, h - 6, w, h, kAccent);
    s.Fill(0, 0, w, 1, kBarLine);
    if (!s.WriteBmp(folder + "/splash.bmp", 0, 0, w, h))
        throw std::runtime_error("cannot write splash.bmp");
}

void SkinSetBuilder::TrackBar(const std::string& folder)
{
    constexpr COLORREF magenta = RGB(255, 0, 255);
    // The rail: 14 x 5, columns 0-6 the left cap, 7-13 the right one; magenta is transparent.
    Sheet rail(14, 5, magenta);
    // The four lines stop before the corners, so the corner pixels keep the magenta background and
    // come out transparent.
    rail.Fill(1, 0, 13, 1, kEditLine);
    rail.Fill(1, 4, 13, 5, kEditLine);
    rail.Fill(0, 1, 1, 4, kEditLine);
    rail.Fill(13, 1, 14, 4, kEditLine);
    // A darker row under the top line and two lighter ones below it make the rail look hollow.
    rail.Fill(1, 1, 13, 2, RGB(0xD4, 0xD7, 0xDB));
    rail.Fill(1, 2, 13, 4, RGB(0xE6, 0xE8, 0xEB));
    if (!rail.WriteBmp(folder + "/TrackBarRail.bmp", 0, 0, 14, 5))
        throw std::runtime_error("cannot write TrackBarRail.bmp");
    // The thumb: 11 x 16, a rounded key with an accent groove.
    Sheet thumb(11, 16, magenta);
    // The rounded box leaves pixels outside its corners magenta, which cuts the thumb to shape.
    thumb.RoundBox(0, 0, 11, 16, 3, RGB(0xFA, 0xFA, 0xFA), RGB(0x7C, 0x84, 0x8E));
    // Column 5 is the middle of the 11, and the groove covers rows 4 to 11.
    thumb.Fill(5, 4, 6, 12, kAccent);
    if (!thumb.WriteBmp(folder + "/TrackBarThumb.bmp", 0, 0, 11, 16))
        throw std::runtime_error("cannot write TrackBarThumb.bmp");
}

// Stacks the used part of each sheet into one PNG, in the order of the map. Before Build there are
// no sheets and the result is a single grey row.
void SkinSetBuilder::WritePreview(const std::string& path) const
{
    int height = 0;
    // Passes over General.skin because it has no sheet to dereference. The cast is needed as
    // Canvas is not const; the sheets are only read here.
    for (const auto& [name, file] : m_files)
        if (name != "General.skin")
            height += const_cast<SkinFile&>(*file).Canvas().UsedHeight() + 4;
    // The grey shows in the 4-row gaps between the sheets, and the lower limit of 1 avoids an
    // image without rows.
    raster::OwnedSurface out(kSheetWidth, std::max(1, height), 0xFF808080u);
    int y = 0;
    for (const auto& [name, file] : m_files)
    {
        if (name == "General.skin")
            continue;
        Sheet& s = const_cast<SkinFile&>(*file).Canvas();
        // Pixels are read directly below, so pending GDI drawing has to be finished first.
        GdiFlush();
        for (int j = 0; j < s.UsedHeight(); ++j)
            for (int i = 0; i < kSheetWidth; ++i)
                out.Row(y + j)[i] = s.Px(i, j) | 0xFF000000u;
        // Must advance by the same amount as the sum above, or the last sheet would run past the
        // end of the image.
        y += s.UsedHeight() + 4;
    }
    display::SavePng(out, path);
}

} // namespace skingen
