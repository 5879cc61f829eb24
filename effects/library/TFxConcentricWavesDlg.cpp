/*
 * Lays out a slider with a numeric edit for each of "Wave" and "Amplitude" and a check box for
 * "HQ", then binds them to the effect's parameters by name. The panel keeps no state of its own
 * beyond the control pointers.
 */
#include "TFxConcentricWavesDlg.h"

#include "FxConcentricWaves.h"
#include "TTrackBar.h"

namespace
{
const int kCaptionId = 49653;
const int kWavelengthId = 50179;
const int kAmplitudeId = 49224;
const int kHighQualityId = 49578;
} // namespace

TFxConcentricWavesDlg::TFxConcentricWavesDlg(FxConcentricWaves* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 125);
    SetCaption(Caption(kCaptionId));

    Label1 = AddLabel(16, 2, 62, FieldCaption(kWavelengthId));
    WaveBar = AddTrackBar(4, 16, 157, 33, "Wave", 5);
    WaveBar->SetTickMarks(tmTopLeft);
    WaveBar->SetPageSize(10);
    WaveEdit = AddIntEdit(164, 24, 33, "Wave", 3);
    Label2 = AddLabel(16, 48, 49, FieldCaption(kAmplitudeId));
    AmpBar = AddTrackBar(4, 64, 157, 33, "Amplitude", 5);
    AmpBar->SetTickMarks(tmTopLeft);
    AmpEdit = AddIntEdit(164, 72, 33, "Amplitude", 4);
    HQBox = AddCheckBox(16, 104, 97, kHighQualityId);

    // Binding comes last because the control pointers are null until the lines above have created
    // them.
    BindBar("Wave", WaveBar, WaveEdit);
    BindBar("Amplitude", AmpBar, AmpEdit);
    BindCheckBox("HQ", HQBox);
}
