/*
 * Forwards an effect's requests to the program's shared functions; the one decision of its own is
 * whether progress is on.
 */
#include "EffectEnvStd.h"

#include "EffectEnvProcs.h"
#include "MonitorGammaTable.h"
#include "RStr.h"

const unsigned char* EffectEnvStd::GetGammaTable()
{
    return MonitorGammaTable.data();
}

bool EffectEnvStd::Progress(int value, int maximum)
{
    // True means carry on, so a render with progress off never sees a cancel, even while Esc is
    // held.
    if (!m_progressOn.load())
        return true;
    ReportEffectProgress(value, maximum);
    return !IsCancelRequested();
}

uint32_t EffectEnvStd::PickColor(uint32_t color)
{
    return PickColorProc(color);
}

void EffectEnvStd::PickGradient(uint32_t* table)
{
    PickGradientProc(table);
}

GString EffectEnvStd::LoadString(int id)
{
    // By value: every caller, on any thread, keeps its own text.
    return LoadRStrGString(id);
}
