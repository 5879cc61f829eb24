// Measuring a control's font on the window's own device context.
#pragma once
#include "windows.h"

namespace win32::controls
{

// The metrics of the font as the window's DC renders it (the DC's own font is put back afterwards).
TEXTMETRICA FontMetricsOn(HWND hwnd, HGDIOBJ font);

} // namespace win32::controls
