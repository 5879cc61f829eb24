/*
 * Sets defaults in which the zero maxima are idle, their flags being off.
 */
#include "UndoSettings.h"

UndoSettings::UndoSettings()
    : undoOn(true), redoOn(true), limitSteps(false), limitMemory(false), maxSteps(0), maxMB(0)
{
}
