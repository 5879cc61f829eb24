// The request of the "-vantoropen" and "-vantorstart" options.
#pragma once
#include "HandOverRequest.h"

#include "windows.h"

#include <optional>

// The request for code (12 or 13) from the arguments "<option> file" or "<option> -task name
// [file]"; none for any other form or a file name too long for the record.
std::optional<HandOverRequest> BuildTaskCommand(const GStringVector& args, unsigned code);

// Builds and sends it; true when the window took it, false when it did not or nothing was built.
bool ForwardTaskCommand(HWND window, const GStringVector& args, unsigned code);
