// The progress display of long operations: the main window's status bar shows it once it has
// installed its display; until then (and in tests without one) reports go nowhere.
#pragma once

// Shows value of maximum; (0, 1) clears the display.
using ProgressDisplay = void (*)(int value, int maximum);

// Installs the display (null removes it).
void SetProgressDisplay(ProgressDisplay display);

// Shows value of maximum; (0, 1) clears the display. Nothing without a display.
void ReportProgress(int value, int maximum);
// The same as ReportProgress(percent, 100).
void ReportProgressPercent(int percent);
