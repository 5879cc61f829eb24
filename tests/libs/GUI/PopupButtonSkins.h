// The program's generated skins for the popup-button tests: the build's folder, or the one
// BROVISTA_SKINS_DIR names; empty when neither is there.
#pragma once
#include "GSkin.h"
#include "JpegSkinLoader.h"
#include "LoadSkin.h"
#include "SkinsFolder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace popuptest
{

using testenv::SkinsFolder;

// The named skin of the set, or none.
inline std::unique_ptr<GSkin> RealSkin(const std::string& name)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + name))
        return nullptr;
    JpegSkinLoader loader;
    return std::unique_ptr<GSkin>(LoadSkin((folder + name).c_str()));
}

} // namespace popuptest
