// The effect environment's services as plain functions, for callers that pass them on as
// callbacks (the filter plug-in host, pixel-map operations).
#pragma once
#include <cstdint>

// Shows value of maximum in the status bar: directly on the user-interface thread, through its
// queue from any other thread, so no control is touched off its thread.
void ReportEffectProgress(int value, int maximum);
// True while the user holds Esc: the request to cancel a render that reports progress.
bool IsCancelRequested();
// The abort test that never aborts: 0.
int NeverAbortProc();
// The colour dialog for a 0x00RRGGBB colour: on OK the chosen colour with alpha 0xFF; otherwise the
// argument unchanged.
uint32_t PickColorProc(uint32_t color);

// Fills the 256 colours of a table from the gradient the user picked; false (table unchanged) on
// cancel or without gradient.
using GradientPicker = bool (*)(uint32_t* table);
// The program installs its gradient dialog here; until then no gradient is picked.
void SetGradientPicker(GradientPicker picker);
void PickGradientProc(uint32_t* table);
