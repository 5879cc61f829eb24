// A libFuzzer target for the painting effect's preset files (the "art_presets" folder of the
// effect user folder, where users keep and exchange them): each input is a preset file in the
// private folder, loaded into the effect as its panel loads it, then saved and loaded again.
//
// Beyond what the sanitizers catch, findings are: a parameter outside its range, an image name
// too long for its field, and a preset that does not load back as it was saved.
#include "../tests/support/PixelMemory.h"
#include "FuzzSupport.h"
#include "FxCanvoria.h"

#include <cstring>
#include <string>

namespace
{
struct Folders
{
    GFileName user, media;
};

const Folders& TheFolders()
{
    static const Folders folders = []
    {
        testenv::UsePixelMemory();
        const std::string user = fuzz::SubFolder("fx");
        fuzz::SubFolder("fx/art_presets");
        return Folders{GFileName(user.c_str()), GFileName(fuzz::SubFolder("media").c_str())};
    }();
    return folders;
}

void CheckName(const char* what, const GString& name)
{
    if (name.GetLength() < 0 || size_t(name.GetLength()) >= FxCanvoria::kPresetNameField ||
        std::memchr(name.GetData(), 0, size_t(name.GetLength())))
        fuzz::Finding("a %s name of %d bytes", what, name.GetLength());
}

void Check(const FxCanvoria& effect)
{
    for (int i = 0; i < kCanvParamCount; ++i)
        if (effect.Param[i] < int(FxCanvoria::kParams[i].GetMinimum()) ||
            effect.Param[i] > int(FxCanvoria::kParams[i].GetMaximum()))
            fuzz::Finding("%s is %d", FxCanvoria::kParams[i].GetKey(), effect.Param[i]);
    CheckName("brush", effect.Brush);
    CheckName("paper", effect.Paper);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Folders& folders = TheFolders();
    FxCanvoria effect(folders.user, folders.media);
    fuzz::WriteFile(effect.GetPresetPath(GString("Fuzz")).GetData(), data, size);
    effect.LoadPresetFile(GString("Fuzz"));
    Check(effect);

    if (!effect.SavePresetFile(effect.GetPresetPath(GString("Again"))))
        return 0;
    FxCanvoria again(folders.user, folders.media);
    again.LoadPresetFile(GString("Again"));
    bool same = again.Brush == effect.Brush && again.Paper == effect.Paper;
    for (int i = 0; i < kCanvParamCount; ++i)
        same = same && again.Param[i] == effect.Param[i];
    if (!same)
        fuzz::Finding("a preset does not load back as it was saved");
    return 0;
}
