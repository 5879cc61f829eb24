// Reading the skin set as the build writes it: the names the program asks of each skin file (the
// generator's manifest) and a descriptor's sections as plain text.
#pragma once
#include "TestEnv.h"

#include <tinyxml.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace skinset
{

inline const std::string kSkins = std::string(BROVISTA_SKINS_DIR) + "/";

struct ManifestEntry
{
    std::string file, section, name;
};

inline std::vector<ManifestEntry> ReadManifest()
{
    std::vector<ManifestEntry> out;
    std::istringstream in(testenv::ReadFile(BROVISTA_SKIN_MANIFEST));
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        ManifestEntry e;
        words >> e.file >> e.section >> e.name;
        out.push_back(e);
    }
    return out;
}

// A descriptor's sections: section -> name -> text (the later of two entries wins, as the skin
// reads them); the document has several top-level elements and no root.
struct Descriptor
{
    bool ok = false;
    std::string image;
    std::map<std::string, std::map<std::string, std::string>> sections;
};

inline Descriptor ReadDescriptor(const std::string& path)
{
    Descriptor d;
    TiXmlDocument doc;
    if (!doc.LoadFile(path.c_str()))
        return d;
    d.ok = true;
    for (TiXmlElement* top = doc.FirstChildElement(); top; top = top->NextSiblingElement())
    {
        if (std::string(top->Value()) == "General")
        {
            if (TiXmlElement* img = top->FirstChildElement("SkinImage"); img && img->GetText())
                d.image = img->GetText();
            continue;
        }
        auto& section = d.sections[top->Value()];
        for (TiXmlElement* e = top->FirstChildElement(); e; e = e->NextSiblingElement())
            if (e->GetText())
                section[e->Value()] = e->GetText();
    }
    return d;
}

} // namespace skinset
