// A libFuzzer target for the bevel highlight's saved settings ("bevel1.dat" of the effect user
// folder): each input is that file in the private folder, read as the bevel panel reads it. Every
// setting is chosen into the effect, and one is saved and the list read again.
//
// Beyond what the sanitizers catch, findings are: a name that does not end within its field, a
// chosen setting outside the effect's ranges, and a list that does not read back after a save.
#include "../tests/support/PixelMemory.h"
#include "BevelSettingsList.h"
#include "FuzzSupport.h"
#include "FxHighlight.h"

#include <cstring>
#include <string>

namespace
{
const std::string& Folder()
{
    static const std::string folder = []
    {
        testenv::UsePixelMemory();
        return fuzz::SubFolder("fx");
    }();
    return folder;
}

void CheckRange(const char* what, int value, int low, int high)
{
    if (value < low || value > high)
        fuzz::Finding("a chosen %s of %d", what, value);
}

// The name as far as its first zero byte: what follows it is not written.
bool SameRecord(const BevelRecord& a, const BevelRecord& b)
{
    return a.Direction == b.Direction && a.BevelW == b.BevelW && a.Depth == b.Depth &&
           a.EnvLight == b.EnvLight && a.Smooth == b.Smooth && a.Glanz == b.Glanz &&
           a.Inclination == b.Inclination && a.Metal == b.Metal && a.Color == b.Color &&
           a.BevelNr == b.BevelNr && a.GetName() == b.GetName() && a.Edge == b.Edge &&
           a.Userdefined == b.Userdefined;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const GFileName folder(Folder().c_str());
    fuzz::WriteFile(BevelSettingsFile(folder).GetName().GetData(), data, size);
    BevelSettingsList list(folder);
    FxHighlight effect(folder);
    for (int i = 0; i < list.GetCount(); ++i)
    {
        if (!std::memchr(list.GetRecord(i).Name, 0, sizeof list.GetRecord(i).Name))
            fuzz::Finding("setting %d has a name without its end", i);
        list.GetRecord(i).GetName();
        list.CanDelete(i);
        if (!list.Choose(i, effect))
            fuzz::Finding("setting %d of %d cannot be chosen", i, list.GetCount());
        CheckRange("direction", effect.Direction, 0, FxHighlight::kMaxDirection);
        CheckRange("bevel width", effect.BevelW, 1, FxHighlight::kMaxBevelWidth);
        CheckRange("depth", effect.Depth, 1, 100);
        CheckRange("light", effect.EnvLight, 1, 100);
        CheckRange("smoothness", effect.Smooth, 0, 100);
        CheckRange("gloss", effect.Glanz, 0, 300);
        CheckRange("inclination", effect.Inclination, 0, 90);
        CheckRange("metal", effect.Metal, 0, 255);
        CheckRange("colour", effect.Color, 0, 0xFFFFFF);
        CheckRange("profile", effect.BevelNr, 0, FxHighlight::kProfiles - 1);
    }

    // A save rewrites the file with every setting; read again, the list is the same plus one.
    if (list.GetCount() >= BevelSettingsFile::kMaxRecords)
        return 0;
    const int saved = list.Save(effect, GString("fuzz"));
    const BevelSettingsList again(folder);
    if (again.GetCount() != list.GetCount() || saved != list.GetCount() - 1)
        fuzz::Finding("%d settings saved, %d read back", list.GetCount(), again.GetCount());
    for (int i = 0; i < list.GetCount(); ++i)
        if (!SameRecord(list.GetRecord(i), again.GetRecord(i)))
            fuzz::Finding("setting %d does not read back as it was written", i);
    return 0;
}
