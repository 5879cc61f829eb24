// Bevel highlight: the selected area (or the whole picture) gets a lit bevel along its border. The
// distance of each pixel to the nearest pixel outside the area, up to the bevel width, becomes a
// height through one of seven profiles, and that relief is lit as the emboss effect lights its own.
#pragma once
#include "EdgeProfiles.h"
#include "GFileName.h"
#include "InternEffect.h"

constexpr EffectId kEffectIdHighlight = 45;

class FxHighlight : public InternEffect
{
  public:
    static constexpr int kProfiles = kEdgeProfileCount;
    static constexpr int kProfileLength = kEdgeProfileLength;
    static constexpr int kMaxBevelWidth = 32;
    static constexpr int kMaxDirection = 36000;
    static constexpr int kNameSize = 64;

    // The factory of the effect table: the effect user folder of the effect service.
    static Effect* Create();

    explicit FxHighlight(const GFileName& userFolder);

    // Light direction in hundredths of a degree.
    int Direction = 0;
    // Bevel width in pixels, 1..32.
    int BevelW = 10;
    // 1..100.
    int Depth = 75;
    // Luminous intensity, 1..100.
    int EnvLight = 50;
    // 0..100.
    int Smooth = 100;
    // Gloss, 0..300.
    int Glanz = 100;
    // Angle of incidence in degrees, 0..90.
    int Inclination = 0;
    // 0..255.
    int Metal = 0;
    // Light colour, 0x00RRGGBB.
    int Color = 0xFFFFFF;
    // Bevel profile, 0..6.
    int BevelNr = 0;
    // The picture's borders count as outside the area.
    bool Edge = true;
    // Settings the user saved (and may delete) rather than ones that came with the program.
    bool Userdefined = true;
    // The name of the chosen saved settings, NUL-padded; only travels with the saved settings.
    char Name[kNameSize] = {};

    const GFileName& GetUserFolder() const { return m_userFolder; }
    // Every parameter into its panel's range: values from a stored set or a settings file.
    void ClampParams();

    // The table's defaults, and no settings name.
    void ResetParams() override;
    const EffectInfo* GetInfo() const override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

  private:
    GFileName m_userFolder;
};
