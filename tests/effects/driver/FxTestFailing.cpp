/*
 * Fails in one of two ways chosen by the stored Raise flag: Apply throws GExNoMemory or returns 2,
 * and neither path touches the destination.
 */
#include "FxTestFailing.h"

#include "GEx.h"
#include "GParamSet.h"

#include <new>

Effect* FxTestFailing::Create()
{
    return new (std::nothrow) FxTestFailing();
}

void FxTestFailing::SaveParamsToSet(GParamSet& params)
{
    params.SetBool("Raise", m_raise);
}

void FxTestFailing::LoadParamsFromSet(const GParamSet& params)
{
    params.GetBool("Raise", m_raise);
}

int FxTestFailing::Apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*)
{
    if (m_raise)
        throw GExNoMemory();
    return 2;
}
