// A libjpeg error manager that hands control back to the caller instead of ending the process.
//
// The fatal-error handler jumps back to the setjmp of the function that owns the codec objects.
// A jump must never skip a C++ destructor, so that function, and every function between it and
// the libjpeg call that fails, keeps only trivially destructible locals (plain pointers, C
// structs). Warnings and messages are not printed: a damaged file is the caller's business.
#pragma once
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorTrap
{
    // First member: libjpeg hands the handler the address of this manager.
    jpeg_error_mgr manager;
    jmp_buf jump;
    // Warnings that some of the picture data could not be read (a truncated file, corrupt entropy
    // data): the decoder goes on with blanks where the data was.
    int damageWarnings;
    // The decompressor passed JpegMaxScans.
    bool tooManyScans;
    // True while jump leads to a live frame. An owner whose codec objects outlive the function that
    // set jump clears it when that function returns: a later error then ends the process instead
    // of jumping into a frame that is gone. JpegTrapErrors sets it.
    bool armed;
    // The text of the fatal error the handler jumped back for.
    char message[JMSG_LENGTH_MAX];
};

// Sets up the trap as libjpeg's standard error manager with a fatal-error handler that keeps the
// message and jumps to trap.jump, and a warning handler that counts the damage warnings; the
// result goes into the codec object's err field before it is created. One trap may serve several
// codec objects.
jpeg_error_mgr* JpegTrapErrors(JpegErrorTrap& trap);

// The most scans a progressive file may have before it is taken as damaged: each scan walks the
// whole coefficient buffer. Real files have a handful (jpegtran writes at most 100); a hostile
// one of thousands would keep the decoder busy for minutes on a large picture.
constexpr int JpegMaxScans = 100;

// Watches the scan count of a decompressor (see JpegMaxScans): past it the trap's fatal-error
// handler runs with tooManyScans set. The result goes into its progress field; the monitor keeps
// no state of its own.
jpeg_progress_mgr* JpegScanLimit(jpeg_progress_mgr& monitor);
