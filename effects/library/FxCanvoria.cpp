/*
 * Fills, stores and reloads the values the stroke painter works from: an array of integers and the
 * names of a brush and a paper image. A new effect takes the defaults without reading a file,
 * while ResetParams also lays the standard preset over them. Loading goes from a preset index to a
 * name, through the name check to a fixed-size record, and the members change once that record is
 * accepted. Saving writes the same record, so both directions share its offsets and parameter
 * order. A panel is told when a preset is loaded by index and when the effect is destroyed.
 */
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

// Each entry doubles as a file name, so changing its spelling here means renaming the preset file
// too. The position counts as well: LoadPreset takes an index, and kDefaultPreset, 26, has to stay
// on "Standard".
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
const EffectParam FxCanvoria::kParams[kCanvParamCount] = {
    EffectParam::IntAt<&FxCanvoria::Param, kCanvUserDefined>("UserDefined", 0, 1, 1),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvBrushDensity>("BrushDensity", 1, 40, 33),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvBgType>("BgType", 0, 1, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvBgColor>("BgColor", 0, 0xFFFFFF, 0xFFFFFF),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvBrushType>("BrushType", 0, 1, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvBrushRelief>("BrushRelief", 0, 3, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvBrushColor>("BrushColor", 0, 0xFFFFFF, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvMinSize>("MinSize", 1, 100, 18),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvMaxSize>("MaxSize", 1, 100, 24),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvSizeType>("SizeType", 0, 11, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvSizeVar>("SizeVar", 0, 98, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvMinOrient>("MinOrient", 0, 359, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvMaxOrient>("MaxOrient", 0, 359, 120),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvOrientType>("OrientType", 0, 11, 2),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvOrientVar>("OrientVar", 0, 100, 20),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvMinTransp>("MinTransp", 0, 100, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvMaxTransp>("MaxTransp", 0, 100, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvTranspType>("TranspType", 0, 11, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvTranspVar>("TranspVar", 0, 100, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvColorHVar>("ColorHVar", 0, 255, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvColorSVar>("ColorSVar", 0, 255, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvColorBVar>("ColorBVar", 0, 255, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvPlaceVert>("PlaceVert", 0, 100, 80),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvPlaceHorz>("PlaceHorz", 0, 100, 80),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvPlaceType>("PlaceType", 0, 11, 0),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvPaperRelief>("PaperRelief", 0, 255, 50),
    EffectParam::IntAt<&FxCanvoria::Param, kCanvPaperThreshold>("PaperThreshold", 0, 256, 0),
};

namespace
{
const EffectInfo kInfo{kEffectIdCanvoria, "Canvoria", 2000, kNameId, FxCanvoria::kParams};
} // namespace

Effect* FxCanvoria::Create()
{
    return new (std::nothrow) FxCanvoria(EffectSrv::GetUserFxFolder(), EffectSrv::GetMediaFxFolder());
}

FxCanvoria::FxCanvoria(const GFileName& userFolder, const GFileName& mediaFolder)
    : m_userFolder(userFolder), m_mediaFolder(mediaFolder)
{
    // The qualified call runs the base reset alone. The override would also open the standard
    // preset, and constructing an effect would then depend on a file.
    InternEffect::ResetParams();
    Brush = GString("t_brush2.bmp");
    Paper = GString("canvas.bmp");
}

FxCanvoria::~FxCanvoria()
{
    // The pointer is null when no panel was made or when the panel went first. Otherwise the panel
    // outlives this object and has to drop its reference now.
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
    // The two names are strings and have no entry in the integer table, so they are stored here
    // beside what the base saves.
    params.SetString(GString("Brush"), Brush);
    params.SetString(GString("Paper"), Paper);
    InternEffect::SaveParamsToSet(params);
}

void FxCanvoria::LoadParamsFromSet(const GParamSet& params)
{
    // A key absent from the set leaves the current name in place, so a partial set changes just
    // what it holds.
    GString name;
    if (params.GetString(GString("Brush"), name))
        Brush = name;
    if (params.GetString(GString("Paper"), name))
        Paper = name;
    InternEffect::LoadParamsFromSet(params);
}

void FxCanvoria::ResetParams()
{
    // The order matters: the preset is read last and overrides the defaults. When its file cannot
    // be used, the defaults set before it remain.
    InternEffect::ResetParams();
    Brush = GString("t_brush2.bmp");
    Paper = GString("canvas.bmp");
    LoadPreset(kDefaultPreset);
}

const EffectInfo* FxCanvoria::GetInfo() const
{
    return &kInfo;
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
    // The cast is needed where char is signed: a byte such as 0xE4 would be negative there, count
    // as less than 0x20 and reject every name with an accented letter.
    for (const char c : text)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Adds neither a check nor a file extension; LoadPresetFile validates the name before it calls
// this.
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
// The layout adds up to kPresetFileSize: 4 bytes of magic and two fields of 260 put the integers
// at offset 524, and 27 of them at 4 bytes each end at 632.
const size_t kParamsOffset = kNamesOffset + 2 * FxCanvoria::kPresetNameField;

// A name field: the text up to its first NUL, at most one less than the field holds.
GString NameField(const unsigned char* field)
{
    // The bound keeps the scan inside the field even when no NUL is found; the longest result is
    // 259 characters.
    size_t length = 0;
    while (length + 1 < FxCanvoria::kPresetNameField && field[length] != 0)
        ++length;
    return GString(std::string(reinterpret_cast<const char*>(field), length).c_str());
}

int32_t ReadInt32(const unsigned char* p)
{
    // Puts the low byte first whatever the machine's byte order. The bytes are widened to unsigned
    // before shifting, because a top byte of 0x80 or more would overflow a signed int. The bytes
    // 18 0 0 0 give 18, and four bytes of 0xFF give -1.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void WriteInt32(unsigned char* p, int32_t value)
{
    // The counterpart of ReadInt32: shifting the unsigned value right by 0, 8, 16 and 24 bits
    // writes 0xFFFFFF as FF FF FF 00.
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool FitsNameField(const GString& name)
{
    // The strict comparison leaves room for a closing zero byte, so 259 characters fit and 260 do
    // not.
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
    // Reading stops at the record size, so a longer file is accepted and its tail ignored.
    const size_t got = std::fread(record, 1, sizeof record, file);
    std::fclose(file);
    // A short file is refused whole: nothing of it is taken.
    if (got != sizeof record || std::memcmp(record, kPresetMagic, sizeof kPresetMagic) != 0)
        return;
    // From here on the members change, after both tests have passed. The names are taken as they
    // stand, while each integer is held to its table range: a stored MinSize of 0 becomes 1.
    Brush = NameField(record + kNamesOffset);
    Paper = NameField(record + kNamesOffset + kPresetNameField);
    for (int i = 0; i < kCanvParamCount; ++i)
        Param[i] = std::clamp<int32_t>(ReadInt32(record + kParamsOffset + 4 * size_t(i)),
                                       int32_t(kParams[i].GetMinimum()), int32_t(kParams[i].GetMaximum()));
}

bool FxCanvoria::SavePresetFile(const GFileName& path)
{
    if (!FitsNameField(Brush) || !FitsNameField(Paper))
        return false;
    // Set after the name check, so a refused save leaves the flag alone. It stays set in memory
    // even when the file cannot be opened.
    Param[kCanvUserDefined] = 1;
    // The zeroed record supplies the terminators and padding of the name fields, since the copies
    // below leave out the closing NUL.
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
    // Buffered bytes may reach the disk only at closing, so a full disk can show up here first.
    // The file is closed even when the write fell short.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

InternEffectPanel* FxCanvoria::CreatePanel()
{
    return new (std::nothrow) TFxCanvoriaDlg(this);
}
