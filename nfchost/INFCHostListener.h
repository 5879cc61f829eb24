// What the news-feed host calls back on every listener registered with it, always on the
// user-interface thread.
#pragma once
#include "NFCHostPaths.h"

#include <cstddef>

#include <cstdint>

// The record of INFCHostListener::OnMessage: the kind at byte 4, the answer word at byte 8 (kind 5
// only: starts as 1, a listener clears it to veto), the zero-terminated text from byte 16 on.
struct NFCHostMessage
{
    uint32_t size;
    uint32_t kind; // 1 a link or document to open, 2 a command word, 3 help, 4 update, 5 marking
    uint32_t answer;
    uint32_t reserved;
    char text[1]; // as long as the host made the record
};
static_assert(offsetof(NFCHostMessage, kind) == 4 && offsetof(NFCHostMessage, answer) == 8 &&
              offsetof(NFCHostMessage, text) == 16);

class INFCHostListener
{
  public:
    // Status flags of OnStatusChanged.
    static constexpr uint8_t kSynchronised = 1;
    static constexpr uint8_t kNewItems = 2;
    static constexpr uint8_t kAskedFromNewsCentre = 4;

    virtual ~INFCHostListener() = default;
    // After each synchronisation; the host clears the flags after the call.
    virtual void OnStatusChanged(uint8_t* flags) = 0;
    virtual void OnMessage(NFCHostMessage* message) = 0;
    // The news indicator button was clicked.
    virtual void OnIndicatorText(const char* text, int* length) = 0;
    // The host needs the program's paths for the outside online library; unanswered, it uses its own.
    virtual void OnQueryPaths(NFCHostPaths* paths) = 0;
};
