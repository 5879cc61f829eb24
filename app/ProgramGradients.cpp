/*
 * Connects two users of gradients, the picker control and the effects' colour tables, to one
 * gradient library and its dialog. Installing stores the holder and the dialog owner in file-wide
 * pointers that both routes read, so the hooks must be removed before either goes.
 */
#include "ProgramGradients.h"

#include "EffectEnvProcs.h"
#include "GcGradientPicker.h"
#include "GradientLibrary.h"
#include "Gradients.h"
#include "MonitorGammaTable.h"
#include "TGradientDialog.h"

#include <cstdint>

namespace
{

// Points at the holder, not the library, so a library replaced in it is found at the next call.
std::unique_ptr<Gradients>* s_holder = nullptr;
TComponent* s_owner = nullptr;

class ProgramGradientLibrary : public GradientLibrary
{
  public:
    void PaintCurrentPreview(HDC dc, const GRect& rect) override
    {
        if (!s_holder || !*s_holder)
            return;
        Gradients& library = **s_holder;
        // The table is passed as three runs of 256 entries, starting at 0, 256 and 512.
        const unsigned char* gamma = MonitorGammaTable.data();
        library.PaintPreview(library.IndexOf(Gradients::GetCurrentGradient()), dc, rect.left, rect.top,
                             rect.right, rect.bottom, gamma, gamma + 256, gamma + 512);
    }
    int ChooseCurrentGradient() override
    {
        if (!s_holder || !*s_holder)
            return 2;
        TGradientDialog dialog(s_owner, *s_holder);
        const int result = dialog.RunModal();
        if (result == 1 && dialog.GetSelectedGradient())
            Gradients::SetCurrentGradient(dialog.GetSelectedGradient());
        return result;
    }
};

ProgramGradientLibrary s_library;

} // namespace

bool PickGradientTable(uint32_t* table)
{
    if (!table || !s_holder || !*s_holder)
        return false;
    TGradientDialog dialog(s_owner, *s_holder);
    if (dialog.RunModal() != 1)
        return false;
    const Gradient* gradient = dialog.GetSelectedGradient();
    if (!gradient)
        return false;
    // Multiplying by 257 spreads 0..255 over the full scale: 128 gives 32896, and 255 gives
    // exactly 65535.
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = Gradients::GetColorAt(gradient, 0, 0xffff, i * 257);
    return true;
}

void InstallGradientHooks(std::unique_ptr<Gradients>* holder, TComponent* owner)
{
    s_holder = holder;
    s_owner = owner;
    GcGradientPicker::SetGradientLibrary(&s_library);
    SetGradientPicker(&PickGradientTable);
}

void RemoveGradientHooks()
{
    // Another library installed in the meantime is left in place.
    if (GcGradientPicker::GetGradientLibrary() == &s_library)
        GcGradientPicker::SetGradientLibrary(nullptr);
    SetGradientPicker(nullptr);
    s_holder = nullptr;
    s_owner = nullptr;
}
