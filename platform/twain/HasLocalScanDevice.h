// Whether scanning is available: SANE, loaded at run time, finds a scanning device attached to
// this machine. Asking may take seconds (backends probe their buses), so callers ask from a
// thread of their own.
#pragma once

namespace twain
{

// True when SANE lists at least one local device; false when the library is not installed, does
// not start or lists none. The first call of the process asks; later calls give its answer.
bool HasLocalScanDevice();
// Asks SANE now. Calls from several threads are taken one at a time.
bool QueryLocalScanDevice();

} // namespace twain
