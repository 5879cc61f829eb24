// One request of the command-line hand-over, and its fixed-size record as it travels in a
// WM_COPYDATA message between instances. Records are little-endian; text fields end with a zero
// byte inside the field.
#pragma once
#include "GString.h"

#include <cstdint>
#include <optional>
#include <vector>

enum HandOverCode : unsigned
{
    kHandOverOpen = 1,
    kHandOverPrintLayout = 2,
    kHandOverAssistant = 3,
    kHandOverDvdLayout = 4,
    kHandOverDvdLayoutBackground = 5,
    kHandOverSkinEditor = 10,
    kHandOverTemplateEditor = 11,
    kHandOverVantorOpen = 12,
    kHandOverVantorStart = 13,
};

// Field and record sizes in bytes.
constexpr unsigned kHandOverFileField = 260;
constexpr unsigned kHandOverLayoutField = 256;
constexpr unsigned kHandOverFileRecord = 261;       // codes 1, 2, 3 and 10
constexpr unsigned kHandOverDvdLayoutRecord = 516;  // code 4
constexpr unsigned kHandOverBackgroundRecord = 776; // code 5
constexpr unsigned kHandOverTemplateRecord = 280;   // code 11
constexpr unsigned kHandOverVantorRecord = 262;     // codes 12 and 13
// The template editor's answer "this file could not be opened" reuses code 5 with this size.
constexpr unsigned kTemplateEditorAnswerRecord = 260;

struct HandOverRequest
{
    unsigned code = kHandOverOpen;
    GString file;                                     // every code; the first picture of code 5
    GString secondFile;                               // code 5
    GString layout;                                   // codes 4 and 5
    bool last = false;                                // codes 1 and 2: the command line's last argument
    unsigned char page = 0;                           // codes 3, 12 and 13
    unsigned char mode = 0;                           // codes 12 and 13
    uint32_t editorWindow = 0;                        // code 11
    int32_t left = 0, top = 0, right = 0, bottom = 0; // code 11

    // The record of this request; none when a text does not fit its field or the code is unknown.
    std::optional<std::vector<unsigned char>> ToRecord() const;
    // Reads a request that arrived: the size must be exactly the code's record size, and every
    // text field is cut at its first zero byte or at its last byte, whichever comes first. None
    // for an unknown code or a wrong size (so the 260-byte answer of code 5 is no request).
    static std::optional<HandOverRequest> FromRecord(uintptr_t code, const void* data, unsigned size);
};

// The 260-byte answer record of the template editor hand-over; none when the name does not fit.
std::optional<std::vector<unsigned char>> MakeTemplateEditorAnswer(const GString& file);
