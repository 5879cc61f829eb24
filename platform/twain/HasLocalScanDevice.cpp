#include "HasLocalScanDevice.h"

#include "SaneLibrary.h"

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
    std::lock_guard<std::recursive_mutex> hold(sane::Lock());
    sane::Session session;
    if (!session.Ok())
        return false;
    const sane::Device** devices = nullptr;
    return sane::Library()->get_devices(&devices, 1) == sane::StatusGood && devices && devices[0];
}

} // namespace twain
