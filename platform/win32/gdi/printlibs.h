// The printing and PDF libraries (CUPS and cairo), loaded when printing first needs them rather
// than with every program: most runs never print, and the two bring some thirty more libraries
// into the process. Each library is loaded once per name; the names can be redirected by
// BROVISTA_CUPS_LIBRARY and BROVISTA_CAIRO_LIBRARY (tests name one that is missing).
#pragma once
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <cups/pwg.h>

#include <string>

namespace win32
{

// The calls of libcups the printers use.
struct CupsCalls
{
    decltype(&::cupsGetDests2) getDests2;
    decltype(&::cupsFreeDests) freeDests;
    decltype(&::cupsGetOption) getOption;
    decltype(&::cupsAddOption) addOption;
    decltype(&::cupsFreeOptions) freeOptions;
    decltype(&::cupsPrintFile2) printFile2;
    decltype(&::pwgMediaForPWG) mediaForPWG;
    decltype(&::pwgMediaForPPD) mediaForPPD;
    decltype(&::pwgMediaForLegacy) mediaForLegacy;
};

// The calls of cairo the PDF writer uses.
struct CairoCalls
{
    decltype(&::cairo_pdf_surface_create_for_stream) pdfSurfaceCreateForStream;
    decltype(&::cairo_pdf_surface_set_metadata) pdfSurfaceSetMetadata;
    decltype(&::cairo_pdf_surface_set_size) pdfSurfaceSetSize;
    decltype(&::cairo_surface_status) surfaceStatus;
    decltype(&::cairo_surface_finish) surfaceFinish;
    decltype(&::cairo_surface_destroy) surfaceDestroy;
    decltype(&::cairo_image_surface_create_for_data) imageSurfaceCreateForData;
    decltype(&::cairo_create) create;
    decltype(&::cairo_destroy) destroy;
    decltype(&::cairo_scale) scale;
    decltype(&::cairo_translate) translate;
    decltype(&::cairo_save) save;
    decltype(&::cairo_restore) restore;
    decltype(&::cairo_set_source_surface) setSourceSurface;
    decltype(&::cairo_get_source) getSource;
    decltype(&::cairo_pattern_set_filter) patternSetFilter;
    decltype(&::cairo_paint) paint;
    decltype(&::cairo_show_page) showPage;
    decltype(&::cairo_status) status;
};

// The library's calls, loading it on first use; null when it cannot be loaded, with the reason
// in PrintLibraryError (and once on the standard error output).
const CupsCalls* Cups();
const CairoCalls* Cairo();
// Why the last library that failed could not be loaded; empty when none failed.
std::string PrintLibraryError();

} // namespace win32
