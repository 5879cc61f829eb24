// One skin descriptor while it is put together: its sections, its frame settings and the sheet
// its pieces are drawn on; written as the ".skin" XML and its JPEG.
#pragma once
#include "Sheet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skingen
{

class SkinFile
{
  public:
    // `image` is the JPEG file name; empty for a descriptor without an image.
    SkinFile(std::string name, std::string image, int sheetWidth, COLORREF background);

    const std::string& Name() const { return m_name; }
    Sheet& Canvas() { return *m_sheet; }

    void AddInt(const std::string& name, long value);
    void AddSnippet(const std::string& name, int l, int t, int w, int h);
    // Five state positions of one size.
    void AddButtonPhases(const std::string& name, int w, int h, const POINT (&pos)[5]);
    void AddBorderPhases(const std::string& name, int w, int h, POINT active, POINT inactive);
    // An element of frame settings: `element` may be a path of nested elements joined by ':'.
    void AddAttribute(const std::string& element, const std::string& attribute, const std::string& value);
    void AddColor(const std::string& name, unsigned long value);

    bool Has(const std::string& section, const std::string& name) const;

    // Writes the descriptor (and the image, when there is one) into `folder`.
    void Write(const std::string& folder) const;

  private:
    std::string m_name;
    std::string m_image;
    std::unique_ptr<Sheet> m_sheet;
    // section -> ordered entries (name, text)
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_sections;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> m_attributes;
};

} // namespace skingen
