/*
 * Turns libjpeg's fatal errors into a longjmp and counts its warnings. JpegTrapErrors installs the
 * handlers, which find the trap again through cinfo->err. The scan monitor leaves the same way: it
 * marks the trap, then calls error_exit. The owner has to call setjmp on trap.jump before the
 * first library call that can fail.
 */
#include "JpegErrorTrap.h"

#include <cstdlib>

#include <jerror.h>

namespace
{
[[noreturn]] void JumpBack(j_common_ptr cinfo)
{
    JpegErrorTrap* trap = reinterpret_cast<JpegErrorTrap*>(cinfo->err);
    if (!trap->armed)
        std::abort();
    // CheckScanCount has already written its own text, which formatting would replace.
    if (!trap->tooManyScans)
        (*cinfo->err->format_message)(cinfo, trap->message);
    longjmp(trap->jump, 1);
}

void StayQuiet(j_common_ptr) {}

bool MeansLostData(int code)
{
    switch (code)
    {
    case JWRN_HIT_MARKER:
    case JWRN_JPEG_EOF:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_ARITH_BAD_CODE:
        return true;
    default:
        return false;
    }
}

void CountWarnings(j_common_ptr cinfo, int level)
{
    // libjpeg passes -1 for a warning and 0 or more for trace output.
    if (level >= 0)
        return; // trace messages
    JpegErrorTrap* trap = reinterpret_cast<JpegErrorTrap*>(cinfo->err);
    trap->manager.num_warnings++;
    if (MeansLostData(trap->manager.msg_code))
        trap->damageWarnings++;
}

void CheckScanCount(j_common_ptr cinfo)
{
    // Scan 100 passes, scan 101 ends the decoding.
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > JpegMaxScans)
    {
        JpegErrorTrap* trap = reinterpret_cast<JpegErrorTrap*>(cinfo->err);
        trap->tooManyScans = true;
        snprintf(trap->message, sizeof trap->message, "More than %d scans", JpegMaxScans);
        cinfo->err->msg_code = JERR_BAD_PROGRESSION;
        (*cinfo->err->error_exit)(cinfo);
    }
}
} // namespace

jpeg_error_mgr* JpegTrapErrors(JpegErrorTrap& trap)
{
    // This sets the handlers too, so the replacements must come after it.
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = JumpBack;
    trap.manager.output_message = StayQuiet;
    trap.manager.emit_message = CountWarnings;
    trap.damageWarnings = 0;
    trap.tooManyScans = false;
    trap.armed = true;
    trap.message[0] = 0;
    return &trap.manager;
}

jpeg_progress_mgr* JpegScanLimit(jpeg_progress_mgr& monitor)
{
    monitor = jpeg_progress_mgr();
    monitor.progress_monitor = CheckScanCount;
    return &monitor;
}
