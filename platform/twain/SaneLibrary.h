// SANE, the scanner library, loaded at run time (the program starts without it), with its C
// interface as the SANE standard defines it. One process-wide session: every user holds a
// Session while it works with devices, the library is started with the first and ended after
// the last, and every call is made under one lock, as SANE's backends are not made for calls
// from several threads at once.
#pragma once
#include <cstdint>
#include <mutex>

namespace twain::sane
{

using Status = int;
using Int = int32_t;
using Word = int32_t;
using Bool = int32_t;
using Byte = uint8_t;
using Handle = void*;

enum : Status
{
    StatusGood = 0,
    StatusUnsupported = 1,
    StatusCancelled = 2,
    StatusDeviceBusy = 3,
    StatusInval = 4,
    StatusEof = 5,
    StatusJammed = 6,
    StatusNoDocs = 7,
    StatusCoverOpen = 8,
    StatusIoError = 9,
    StatusNoMem = 10,
    StatusAccessDenied = 11,
};

enum Frame : int32_t
{
    FrameGray = 0,
    FrameRgb = 1,
    FrameRed = 2,
    FrameGreen = 3,
    FrameBlue = 4,
};

enum ValueType : int32_t
{
    TypeBool = 0,
    TypeInt = 1,
    TypeFixed = 2,
    TypeString = 3,
    TypeButton = 4,
    TypeGroup = 5,
};

enum Action : int32_t
{
    ActionGetValue = 0,
    ActionSetValue = 1,
    ActionSetAuto = 2,
};

// A fixed-point number: 16 bits after the point.
constexpr double FixedToDouble(Word w)
{
    return static_cast<double>(w) / 65536.0;
}

struct Device
{
    const char* name;
    const char* vendor;
    const char* model;
    const char* type;
};

struct Parameters
{
    Frame format;
    Bool last_frame;
    Int bytes_per_line;
    Int pixels_per_line;
    Int lines; // -1: not known before the scan ends
    Int depth;
};

struct Range
{
    Word min, max, quant;
};

struct OptionDescriptor
{
    const char* name;
    const char* title;
    const char* desc;
    ValueType type;
    int32_t unit;
    Int size;
    Int cap;
    int32_t constraint_type;
    union
    {
        const char* const* string_list;
        const Word* word_list;
        const Range* range;
    } constraint;
};

using AuthCallback = void (*)(const char* resource, char* username, char* password);

struct Functions
{
    Status (*init)(Int* version, AuthCallback authorize);
    void (*exit)();
    Status (*get_devices)(const Device*** list, Bool localOnly);
    Status (*open)(const char* name, Handle* handle);
    void (*close)(Handle handle);
    const OptionDescriptor* (*get_option_descriptor)(Handle handle, Int option);
    Status (*control_option)(Handle handle, Int option, Action action, void* value, Int* info);
    Status (*get_parameters)(Handle handle, Parameters* params);
    Status (*start)(Handle handle);
    Status (*read)(Handle handle, Byte* data, Int maxLength, Int* length);
    void (*cancel)(Handle handle);
    const char* (*strstatus)(Status status);
};

// The library's functions; null when libsane is not installed or lacks one. Loaded once.
const Functions* Library();

// The lock every call of the library is made under.
std::recursive_mutex& Lock();

// The library started for the holder's lifetime; Ok() is false when it is missing or does not
// start. Holds the lock only while starting and ending.
class Session
{
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool Ok() const { return m_ok; }

  private:
    bool m_ok = false;
};

} // namespace twain::sane
