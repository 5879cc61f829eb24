#include "FxCanvoria.h"

#include "EffectSrv.h"
#include "GParamSet.h"
#include "RStr.h"

#include <algorithm>
#include <new>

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

// Placeholders until the preset files and the panel are built (this branch only).
void FxCanvoria::LoadPreset(int)
{
}

void FxCanvoria::LoadPresetFile(const GString&)
{
}

bool FxCanvoria::SavePresetFile(const GFileName&)
{
    return false;
}

InternEffectPanel* FxCanvoria::CreatePanel()
{
    return nullptr;
}
