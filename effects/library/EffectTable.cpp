#include "EffectTable.h"

#include "FxPaint.h"

namespace
{

// One line per effect, naming the factory in the effect's own file. An explicit table rather
// than registrars in each file: the linker drops object files of a static library that nothing
// references, and their registrars with them.
const EffectRegistration kLibraryEffects[] = {
    {kEffectIdPaint, &FxPaint::Create},
};

} // namespace

std::span<const EffectRegistration> GetLibraryEffects()
{
    return kLibraryEffects;
}
