// What an effect may ask of the program: the monitor gamma tables, the progress display, the
// colour and gradient dialogs and localised strings.
#pragma once
#include "GString.h"

#include <cstdint>

class EffectEnv
{
  public:
    virtual ~EffectEnv() = default;
    // 768 bytes: the red, green and blue monitor gamma curves of 256 bytes each.
    virtual const unsigned char* GetGammaTable() = 0;
    // Shows value of maximum; false when the user asked to cancel (Esc while a render reports).
    // Callable from any thread.
    virtual bool Progress(int value, int maximum) = 0;
    // The colour dialog for a 0x00RRGGBB colour: the chosen colour with alpha 0xFF, or the
    // argument unchanged when cancelled.
    virtual uint32_t PickColor(uint32_t color) = 0;
    // The gradient dialog: fills the 256 colours when the user picks a gradient.
    virtual void PickGradient(uint32_t* table) = 0;
    // The localised text of the string id; empty when missing.
    virtual GString LoadString(int id) = 0;
};
