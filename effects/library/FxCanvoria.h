// The painting effect: repaints the picture as strokes of a brush image laid on a paper image, each
// stroke's size, angle, transparency, place and colour driven by the picture or by chance. Its
// parameters are 27 integers and two image names; named parameter sets are kept as small files in
// the preset folder of the effect user folder, the brush and paper images lie in the effect media
// folder.
#pragma once
#include "GFileName.h"
#include "GString.h"
#include "InternEffect.h"

#include <cstdint>
#include <memory>

class CharMap;
class CharMapCache;
class TFxCanvoriaDlg;

constexpr EffectId kEffectIdCanvoria = 47;

// The integer parameters, in the order of the preset file.
enum CanvoriaParam
{
    kCanvUserDefined,
    kCanvBrushDensity,
    kCanvBgType,
    kCanvBgColor,
    kCanvBrushType,
    kCanvBrushRelief,
    kCanvBrushColor,
    kCanvMinSize,
    kCanvMaxSize,
    kCanvSizeType,
    kCanvSizeVar,
    kCanvMinOrient,
    kCanvMaxOrient,
    kCanvOrientType,
    kCanvOrientVar,
    kCanvMinTransp,
    kCanvMaxTransp,
    kCanvTranspType,
    kCanvTranspVar,
    kCanvColorHVar,
    kCanvColorSVar,
    kCanvColorBVar,
    kCanvPlaceVert,
    kCanvPlaceHorz,
    kCanvPlaceType,
    kCanvPaperRelief,
    kCanvPaperThreshold,
    kCanvParamCount
};

class FxCanvoria : public InternEffect
{
  public:
    // The built-in presets, by index; each is a preset file of that name.
    static constexpr int kPresetCount = 27;
    static constexpr int kDefaultPreset = 26;
    static const char* const kPresetNames[kPresetCount];

    // Key, range and default of each integer parameter, in the order of CanvoriaParam.
    static const EffectParam kParams[kCanvParamCount];

    // The factory of the effect table: the effect user and media folders of the effect service.
    static Effect* Create();

    FxCanvoria(const GFileName& userFolder, const GFileName& mediaFolder);
    // Tells a panel still there (the base deletes it later) that the effect is gone.
    ~FxCanvoria() override;

    // The integer parameters, indexed by CanvoriaParam; always within their ranges.
    int Param[kCanvParamCount] = {};
    // The brush and paper images: a bare file name for an image of the kind's folder below the media
    // folder, a full path otherwise.
    GString Brush;
    GString Paper;

    const GFileName& GetUserFolder() const { return m_userFolder; }
    const GFileName& GetMediaFolder() const { return m_mediaFolder; }
    // The folder of the preset files: "art_presets" below the effect user folder.
    GFileName GetPresetFolder() const;

    // Reads the preset file of that name from the preset folder; a missing, foreign or short file
    // leaves the parameters as they were.
    void LoadPresetFile(const GString& presetName);
    // Writes the parameters to the file (a full path), marking them the user's own; false when a name
    // is empty or too long for its field, or the file was not written completely.
    bool SavePresetFile(const GFileName& path);

    // The table's parameters and the names of the brush and the paper.
    void SaveParamsToSet(GParamSet& params) override;
    void LoadParamsFromSet(const GParamSet& params) override;
    // The table's defaults, then the standard preset over them.
    void ResetParams() override;
    const EffectInfo* GetInfo() const override;
    bool Init() override { return true; }

    // The preset file: magic, the two names in fixed fields, the 27 integers.
    static constexpr size_t kPresetFileSize = 632;
    static constexpr size_t kPresetNameField = 260;
    // Whether a preset name can be a file of the preset folder: not empty, no folder separator,
    // no "..", not hidden, no control characters, not longer than a file name may be.
    static bool IsValidPresetName(const GString& name);
    // The full path of the preset of that name (which must be valid).
    GFileName GetPresetPath(const GString& presetName) const;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

  private:
    GFileName m_userFolder;
    GFileName m_mediaFolder;

    // The stroke painter. Its working state lives in a PaintState of the render, so that a render
    // changes no member and copies of the effect may render at once.
    struct PaintState;
    int PaintAll(PaintState& state);
    static void FillPaper(PaintState& state);
    static void GetCellCenter(const PaintState& state, int cell, int& x, int& y);
    // False when the cell has no paint under it (its alpha is 0).
    static bool SampleColor(const PaintState& state, int x, int y, unsigned char colour[3]);
    static void DisplacePoint(const PaintState& state, int& x, int& y, const unsigned char colour[3]);
    static int GetSourceValue(const PaintState& state, int kind, int x, int y, const unsigned char colour[3]);
    static int Vary(const PaintState& state, int value, int variation, std::int32_t index);
    static void JitterColor(const PaintState& state, unsigned char colour[3], int x, int y);
    static void PaintStroke(PaintState& state, int size, int angle, int transparency, int x, int y,
                            const unsigned char colour[3]);
    static void ApplyPaper(PaintState& state);
    static std::shared_ptr<CharMapCache> MakeMapCache();

    // Brush and paper maps read once per file, shared by copies of the effect.
    std::shared_ptr<CharMapCache> m_maps = MakeMapCache();
    // The panel once made (the base owns it); it clears this when it goes.
    friend class TFxCanvoriaDlg;
    TFxCanvoriaDlg* m_canvoriaDlg = nullptr;
};
