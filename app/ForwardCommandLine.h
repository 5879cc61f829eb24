// The command line handed to the running instance's main window, request by request, as
// WM_COPYDATA messages. The running instance sends its own command line the same way.
#pragma once
#include "HandOverRequest.h"

#include "windows.h"

#include <vector>

// What became of one request.
enum class HandOverDelivery
{
    Taken,      // the window took it
    Refused,    // the window, or the platform on its behalf, said no: sending it again changes nothing
    Unanswered, // no such window, or no answer in time: the instance is closing, gone or busy
};

// What became of a hand-over.
struct HandOverResult
{
    int sent = 0;    // requests the window took
    int failed = 0;  // requests it did not take (no such window, refused, no answer in time)
    int skipped = 0; // file arguments too long for their record
    // The requests that went unanswered, in their order: the instance that runs next may take them.
    std::vector<HandOverRequest> unanswered;

    bool Complete() const { return failed == 0 && skipped == 0; }
};

// The requests of an argument list (the option table); empty when the list has not the form of
// an option's arguments. A file argument too long for its field is left out (and counted in
// skipped), and the "last" flag goes with the last request that is built.
std::vector<HandOverRequest> BuildHandOverRequests(const GStringVector& args, int* skipped = nullptr);

// Sends the requests of args to window, each waiting until the window has taken it.
HandOverResult ForwardCommandLine(HWND window, const GStringVector& args);

// Sends the requests to window in their order.
HandOverResult SendHandOverRequests(HWND window, const std::vector<HandOverRequest>& requests);

// Sends one request; true when the window took it.
bool SendHandOverRequest(HWND window, const HandOverRequest& request);
// The same, telling a refusal from no answer.
HandOverDelivery DeliverHandOverRequest(HWND window, const HandOverRequest& request);

// Makes the file arguments of args absolute against currentFolder (which ends without "/"), so a
// later change of folder in the receiver does not change what they name. Options, layout names,
// numbers and empty arguments stay as they are.
void MakeFileArgumentsAbsolute(GStringVector& args, const GString& currentFolder);
