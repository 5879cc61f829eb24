// What a second instance does once it found the running one: brings its main window forward and
// hands the command line over.
#pragma once
#include "ForwardCommandLine.h"

#include <vector>

// Shows window (a minimised one is restored by the receiver, not here), brings it to the front
// and sends it the requests of args. The result tells the caller whether any file was not taken,
// so it can say so instead of ending as if all went well.
HandOverResult HandOverToRunningInstance(HWND window, const GStringVector& args);
// The same with the requests built already (what an earlier hand-over left unanswered).
HandOverResult HandOverToRunningInstance(HWND window, const std::vector<HandOverRequest>& requests);
