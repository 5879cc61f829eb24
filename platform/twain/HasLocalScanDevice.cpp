#include "HasLocalScanDevice.h"

#include <dlfcn.h>
#include <mutex>

namespace
{

// The parts of SANE's C interface used here, as its standard defines them.
using SaneStatus = int;
using SaneInt = int;
using SaneBool = int;
constexpr SaneStatus kSaneStatusGood = 0;
constexpr SaneBool kSaneTrue = 1;

struct SaneDevice
{
    const char* name;
    const char* vendor;
    const char* model;
    const char* type;
};

using SaneAuthCallback = void (*)(const char* resource, char* username, char* password);
using SaneInitFn = SaneStatus (*)(SaneInt* versionCode, SaneAuthCallback authorize);
using SaneGetDevicesFn = SaneStatus (*)(const SaneDevice*** deviceList, SaneBool localOnly);
using SaneExitFn = void (*)();

// SANE keeps global state between init and exit: one query at a time.
std::mutex g_mutex;

} // namespace

namespace twain
{

bool HasLocalScanDevice()
{
    // Asked once per process: every start and init of SANE loads its backends again, and some
    // (libusb's) take resources they never give back.
    static const bool answer = QueryLocalScanDevice();
    return answer;
}

bool QueryLocalScanDevice()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The library stays loaded: backends may leave threads or handlers behind that an unload
    // would pull out from under them.
    static void* library = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    auto init = reinterpret_cast<SaneInitFn>(dlsym(library, "sane_init"));
    auto getDevices = reinterpret_cast<SaneGetDevicesFn>(dlsym(library, "sane_get_devices"));
    auto exit = reinterpret_cast<SaneExitFn>(dlsym(library, "sane_exit"));
    if (!init || !getDevices || !exit)
        return false;
    SaneInt version = 0;
    if (init(&version, nullptr) != kSaneStatusGood)
        return false;
    const SaneDevice** devices = nullptr;
    const bool found = getDevices(&devices, kSaneTrue) == kSaneStatusGood && devices && devices[0];
    exit();
    return found;
}

} // namespace twain
