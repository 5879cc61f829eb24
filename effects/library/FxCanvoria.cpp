#include "FxCanvoria.h"

#include "EffectSrv.h"
#include "GParamSet.h"
#include "RStr.h"
#include "TFxCanvoriaDlg.h"
#include "regularfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace
{
const int kNameId = 49236;
} // namespace

const char* const FxCanvoria::kPresetNames[kPresetCount] = {"Bleistiftskizze",
                                                            "duenne Farbstifte",
                                                            "duenne Farbstifte (2)",
                                                            "Kubismus",
                                                            "Leder",
                                                            "Leinwand",
                                                            "Leinwand (grob)",
                                                            "ModernArt",
                                                            "Mosaik",
                                                            "Oel (dick)",
                                                            "Oel auf Leinwand",
                                                            "Oel auf Leinwand (2)",
                                                            "Oel auf Leinwand (3)",
                                                            "Pastell",
                                                            "Pastell (2)",
                                                            "Pastell duenn",
                                                            "Rauhe Tapete",
                                                            "Staebchen",
                                                            "Stoff",
                                                            "Stoff (2)",
                                                            "Strichzeichnung",
                                                            "Teppichboden",
                                                            "Tupfer",
                                                            "Wachsmalkreide",
                                                            "Zeitungsdruck",
                                                            "Zeitungsdruck (farbig)",
                                                            "Standard"};

// The panel's ranges. Values from a stored set or a preset file are kept within them, so that no
// render meets a cell size of 0 or less; the paper threshold has no control and keeps its
// meaningful range (256 shows the paper colour everywhere).
const FxCanvoria::ParamInfo FxCanvoria::kParams[kCanvParamCount] = {{"UserDefined", 0, 1, 1},
                                                                    {"BrushDensity", 1, 40, 33},
                                                                    {"BgType", 0, 1, 0},
                                                                    {"BgColor", 0, 0xFFFFFF, 0xFFFFFF},
                                                                    {"BrushType", 0, 1, 0},
                                                                    {"BrushRelief", 0, 3, 0},
                                                                    {"BrushColor", 0, 0xFFFFFF, 0},
                                                                    {"MinSize", 1, 100, 18},
                                                                    {"MaxSize", 1, 100, 24},
                                                                    {"SizeType", 0, 11, 0},
                                                                    {"SizeVar", 0, 98, 0},
                                                                    {"MinOrient", 0, 359, 0},
                                                                    {"MaxOrient", 0, 359, 120},
                                                                    {"OrientType", 0, 11, 2},
                                                                    {"OrientVar", 0, 100, 20},
                                                                    {"MinTransp", 0, 100, 0},
                                                                    {"MaxTransp", 0, 100, 0},
                                                                    {"TranspType", 0, 11, 0},
                                                                    {"TranspVar", 0, 100, 0},
                                                                    {"ColorHVar", 0, 255, 0},
                                                                    {"ColorSVar", 0, 255, 0},
                                                                    {"ColorBVar", 0, 255, 0},
                                                                    {"PlaceVert", 0, 100, 80},
                                                                    {"PlaceHorz", 0, 100, 80},
                                                                    {"PlaceType", 0, 11, 0},
                                                                    {"PaperRelief", 0, 255, 50},
                                                                    {"PaperThreshold", 0, 256, 0}};

Effect* FxCanvoria::Create()
{
    return new (std::nothrow) FxCanvoria(EffectSrv::GetUserFxFolder(), EffectSrv::GetMediaFxFolder());
}

FxCanvoria::FxCanvoria(const GFileName& userFolder, const GFileName& mediaFolder)
    : m_userFolder(userFolder), m_mediaFolder(mediaFolder)
{
    for (int i = 0; i < kCanvParamCount; ++i)
        Param[i] = kParams[i].defaultValue;
    Brush = GString("t_brush2.bmp");
    Paper = GString("canvas.bmp");
}

FxCanvoria::~FxCanvoria()
{
    if (m_canvoriaDlg)
        m_canvoriaDlg->ForgetEffect();
}

GFileName FxCanvoria::GetPresetFolder() const
{
    GFileName folder(m_userFolder);
    folder.AppendDirectory(GString("art_presets"));
    return folder;
}

void FxCanvoria::SaveParamsToSet(GParamSet& params)
{
    params.SetString(GString("Brush"), Brush);
    params.SetString(GString("Paper"), Paper);
    for (int i = 0; i < kCanvParamCount; ++i)
        params.SetInt(kParams[i].key, Param[i]);
}

void FxCanvoria::LoadParamsFromSet(const GParamSet& params)
{
    GString name;
    if (params.GetString(GString("Brush"), name))
        Brush = name;
    if (params.GetString(GString("Paper"), name))
        Paper = name;
    for (int i = 0; i < kCanvParamCount; ++i)
        LoadInt(params, kParams[i].key, Param[i], kParams[i].minimum, kParams[i].maximum);
}

void FxCanvoria::ResetParams()
{
    for (int i = 0; i < kCanvParamCount; ++i)
        Param[i] = kParams[i].defaultValue;
    Brush = GString("t_brush2.bmp");
    Paper = GString("canvas.bmp");
    LoadPreset(kDefaultPreset);
}

GString FxCanvoria::GetInternalName()
{
    return GString("Canvoria");
}

GString FxCanvoria::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

void FxCanvoria::LoadPreset(int preset)
{
    if (preset < 0 || preset >= kPresetCount)
        return;
    const GString name(kPresetNames[preset]);
    LoadPresetFile(name);
    if (m_canvoriaDlg)
        m_canvoriaDlg->ShowLoadedPreset(name);
}

bool FxCanvoria::IsValidPresetName(const GString& name)
{
    const std::string text(name.GetData());
    // A preset name becomes a file name in the preset folder: it must not lead out of it, nor be
    // a name the folder listing skips.
    if (text.empty() || text.size() > 255 || text[0] == '.' || text.find("..") != std::string::npos)
        return false;
    for (const char c : text)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

GFileName FxCanvoria::GetPresetPath(const GString& presetName) const
{
    GFileName path(GetPresetFolder());
    path += presetName;
    return path;
}

namespace
{
const char kPresetMagic[4] = {'C', 'N', 'V', 'X'};
const size_t kNamesOffset = 4;
const size_t kParamsOffset = kNamesOffset + 2 * FxCanvoria::kPresetNameField;

// A name field: the text up to its first NUL, at most one less than the field holds.
GString NameField(const unsigned char* field)
{
    size_t length = 0;
    while (length + 1 < FxCanvoria::kPresetNameField && field[length] != 0)
        ++length;
    return GString(std::string(reinterpret_cast<const char*>(field), length).c_str());
}

int32_t ReadInt32(const unsigned char* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void WriteInt32(unsigned char* p, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool FitsNameField(const GString& name)
{
    return name.GetLength() > 0 && size_t(name.GetLength()) < FxCanvoria::kPresetNameField;
}
} // namespace

void FxCanvoria::LoadPresetFile(const GString& presetName)
{
    // Opened by its full path: a missing preset folder loads nothing, whatever the current folder.
    if (!IsValidPresetName(presetName))
        return;
    // Only a regular file: a pipe in a preset's place would hold the start-up for ever.
    std::FILE* file = win32::OpenRegularFileStream(GetPresetPath(presetName).GetData(), 1 << 20);
    if (!file)
        return;
    unsigned char record[kPresetFileSize] = {};
    const size_t got = std::fread(record, 1, sizeof record, file);
    std::fclose(file);
    // A short file is refused whole: nothing of it is taken.
    if (got != sizeof record || std::memcmp(record, kPresetMagic, sizeof kPresetMagic) != 0)
        return;
    Brush = NameField(record + kNamesOffset);
    Paper = NameField(record + kNamesOffset + kPresetNameField);
    for (int i = 0; i < kCanvParamCount; ++i)
        Param[i] = std::clamp<int32_t>(ReadInt32(record + kParamsOffset + 4 * size_t(i)), kParams[i].minimum,
                                       kParams[i].maximum);
}

bool FxCanvoria::SavePresetFile(const GFileName& path)
{
    if (!FitsNameField(Brush) || !FitsNameField(Paper))
        return false;
    Param[kCanvUserDefined] = 1;
    unsigned char record[kPresetFileSize] = {};
    std::memcpy(record, kPresetMagic, sizeof kPresetMagic);
    std::memcpy(record + kNamesOffset, Brush.GetData(), size_t(Brush.GetLength()));
    std::memcpy(record + kNamesOffset + kPresetNameField, Paper.GetData(), size_t(Paper.GetLength()));
    for (int i = 0; i < kCanvParamCount; ++i)
        WriteInt32(record + kParamsOffset + 4 * size_t(i), Param[i]);
    std::FILE* file = std::fopen(path.GetData(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(record, 1, sizeof record, file) == sizeof record;
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

InternEffectPanel* FxCanvoria::CreatePanel()
{
    return new (std::nothrow) TFxCanvoriaDlg(this);
}
