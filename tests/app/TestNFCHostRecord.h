// What the test's news-feed host library records of the calls the program makes, and how the
// test steers its answers. The library exports "TestNFCHostRecordOf" to reach it.
#pragma once
#include "INFCHost.h"

#include <cstdint>
#include <string>
#include <vector>

struct TestNFCHostRecord
{
    // Steering.
    int instantiateResult = 0;
    bool addListenerResult = true;
    int initializeResult = 0;
    std::vector<NFCItemState> statesToReport;

    // Recorded.
    bool initialized = false;
    uintptr_t words[9] = {}; // the nine values of NFCHostInitParams, texts as their addresses
    std::string texts[5];    // feed, bitmaps, dialog, control, install date, copied during the call
    std::vector<NFCItemState> statesSet;
    int setStatesCalls = 0;
    std::vector<bool> updateRequests; // the due flag of each RequestUpdate
    int popUps = 0;
    std::vector<std::string> calls; // AddListener, Initialize, RemoveListener, Shutdown, Delete in order
    INFCHostListener* listener = nullptr;
    INFCHost* host = nullptr;
};

extern "C" typedef TestNFCHostRecord* (*TestNFCHostRecordOfFn)();
