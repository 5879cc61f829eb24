// The pictures on buttons: an icon of the icon theme chosen by the command's meaning, or, where
// the theme has nothing apt, a simple glyph drawn here.
#pragma once
#include "Sheet.h"

#include <string>

namespace skingen
{

class IconPainter
{
  public:
    // `themeFolder` holds the theme's size folders ("16x16", "22x22", "32x32").
    explicit IconPainter(std::string themeFolder);

    // The icon for a skin entry name at `size` pixels (16, 22 or 32) as an image with alpha;
    // throws when the name has neither a theme icon nor a glyph.
    raster::OwnedSurface Icon(const std::string& name, int size) const;
    // Whether the icon of `name` comes from the theme (the preview marks the drawn ones).
    bool FromTheme(const std::string& name) const;

  private:
    raster::OwnedSurface ThemeIcon(const std::string& themeName, int size) const;
    raster::OwnedSurface Glyph(const std::string& glyph, int size) const;
    void PaintGlyph(Sheet& s, const std::string& glyph, int size) const;

    std::string m_folder;
};

} // namespace skingen
