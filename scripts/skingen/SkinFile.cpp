/*
 * Gathers named entries as ready-made text and writes them out as one XML descriptor, followed by
 * the JPEG of the sheet. The Add methods only append to the section lists or the attribute list,
 * so nothing reaches the disk before Write. Callers draw on the canvas first and then record the
 * resulting positions here.
 */
#include "SkinFile.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace skingen
{

namespace
{

std::string Pos(POINT p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

} // namespace

SkinFile::SkinFile(std::string name, std::string image, int sheetWidth, COLORREF background)
    : m_name(std::move(name)), m_image(std::move(image))
{
    // Without an image name there is no sheet, and Canvas must then not be called. The 2048 rows
    // are only an upper limit, since Write stores just the rows in use.
    if (!m_image.empty())
        m_sheet = std::make_unique<Sheet>(sheetWidth, 2048, background);
}

void SkinFile::AddInt(const std::string& name, long value)
{
    m_sections["IntValues"].push_back({name, std::to_string(value)});
}

// Takes a size but stores exclusive right and bottom edges: position (8,16) with size 5 x 32
// becomes "(8,16,13,48)".
void SkinFile::AddSnippet(const std::string& name, int l, int t, int w, int h)
{
    m_sections["Snippets"].push_back({name, "(" + std::to_string(l) + "," + std::to_string(t) + "," +
                                                std::to_string(l + w) + "," + std::to_string(t + h) + ")"});
}

// The size comes first, then the positions in state order: "(28,28):(0,0)(40,0)" and so on.
void SkinFile::AddButtonPhases(const std::string& name, int w, int h, const POINT (&pos)[5])
{
    std::string text = "(" + std::to_string(w) + "," + std::to_string(h) + "):";
    for (const POINT& p : pos)
        text += Pos(p);
    m_sections["ButtonPhases"].push_back({name, text});
}

void SkinFile::AddBorderPhases(const std::string& name, int w, int h, POINT active, POINT inactive)
{
    m_sections["BorderPhases"].push_back(
        {name, "(" + std::to_string(w) + "," + std::to_string(h) + "):" + Pos(active) + Pos(inactive)});
}

// Attributes of one element are grouped under its first mention, in the order they were added. A
// repeated attribute is appended, not replaced.
void SkinFile::AddAttribute(const std::string& element, const std::string& attribute,
                            const std::string& value)
{
    auto it =
        std::find_if(m_attributes.begin(), m_attributes.end(), [&](auto& e) { return e.first == element; });
    if (it == m_attributes.end())
        it = m_attributes.insert(m_attributes.end(), {element, {}});
    it->second.push_back({attribute, value});
}

// Written in decimal: 0xEDEDED becomes 15592941.
void SkinFile::AddColor(const std::string& name, unsigned long value)
{
    m_sections["Colors"].push_back({name, std::to_string(value)});
}

// Looks only at the named sections; frame settings added by AddAttribute are not found here.
bool SkinFile::Has(const std::string& section, const std::string& name) const
{
    auto it = m_sections.find(section);
    if (it == m_sections.end())
        return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](auto& e) { return e.first == name; });
}

void SkinFile::Write(const std::string& folder) const
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";
    if (!m_image.empty())
        xml += "<General>\n  <SkinImage>" + m_image + "</SkinImage>\n</General>\n";
    // Frame settings: "TitleBar:Caption:Font" is <TitleBar><Caption><Font .../></Caption></TitleBar>,
    // one element for every step of the paths, so each path finds its attributes.
    struct Node
    {
        std::string name;
        std::string attrs;
        std::vector<Node> children;
    };
    std::vector<Node> tops;
    for (const auto& [path, attrs] : m_attributes)
    {
        // Walks down the tree one path step at a time, making missing elements. The node pointer
        // is taken after the insertion, because an insertion may move the vector's contents.
        std::vector<Node>* level = &tops;
        Node* node = nullptr;
        size_t start = 0;
        while (true)
        {
            const size_t colon = path.find(':', start);
            const std::string part = path.substr(start, colon == std::string::npos ? colon : colon - start);
            auto it =
                std::find_if(level->begin(), level->end(), [&](const Node& n) { return n.name == part; });
            if (it == level->end())
                it = level->insert(level->end(), Node{part, {}, {}});
            node = &*it;
            level = &node->children;
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
        for (const auto& [a, v] : attrs)
            node->attrs += " " + a + "=\"" + v + "\"";
    }
    // A lambda cannot name itself, so it receives itself as `self` to recurse into the children.
    auto emit = [&](auto& self, const Node& n, const std::string& indent) -> void
    {
        xml += indent + "<" + n.name + n.attrs;
        if (n.children.empty())
        {
            xml += "/>\n";
            return;
        }
        xml += ">\n";
        for (const Node& c : n.children)
            self(self, c, indent + "  ");
        xml += indent + "</" + n.name + ">\n";
    };
    for (const Node& n : tops)
        emit(emit, n, "");
    // The section order is fixed here, not by the map, and a section outside this list would not
    // be written.
    for (const char* section : {"Colors", "IntValues", "Snippets", "ButtonPhases", "BorderPhases"})
    {
        auto it = m_sections.find(section);
        if (it == m_sections.end())
            continue;
        xml += std::string("<") + section + ">\n";
        for (const auto& [name, text] : it->second)
            xml += "  <" + name + ">" + text + "</" + name + ">\n";
        xml += std::string("</") + section + ">\n";
    }
    std::ofstream out(folder + "/" + m_name, std::ios::binary);
    out << xml;
    if (!out)
        throw std::runtime_error("cannot write " + m_name);
    // A sheet without pieces has a used height of 0, which JPEG cannot store, so at least 8 rows
    // are written.
    if (m_sheet && !m_sheet->WriteJpeg(folder + "/" + m_image, std::max(8, m_sheet->UsedHeight())))
        throw std::runtime_error("cannot write " + m_image);
}

} // namespace skingen
