/*
 * Binds each format id to its extensions, a function that makes its loader, and the probe flag,
 * all in one constant array. Callers either walk the whole array through a span or fetch one line
 * by id, as GImageLoader does for its extensions. Both ways give views into static storage, so
 * there is nothing to free.
 */
#include "GImageFormatTable.h"

#include "GImageLoaderBMP.h"
#include "GImageLoaderGIF.h"
#include "GImageLoaderHNI.h"
#include "GImageLoaderICO.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderLBM.h"
#include "GImageLoaderNVB.h"
#include "GImageLoaderPBM.h"
#include "GImageLoaderPCD.h"
#include "GImageLoaderPCX.h"
#include "GImageLoaderPGM.h"
#include "GImageLoaderPNG.h"
#include "GImageLoaderPPM.h"
#include "GImageLoaderPSD.h"
#include "GImageLoaderRAS.h"
#include "GImageLoaderTGA.h"
#include "GImageLoaderTIF.h"
#include "GImageLoaderWMF.h"

namespace
{
// Every instantiation has the same signature, so its address fits the create field; no loader
// exists until that pointer is called, and the caller then owns it.
template <class Loader> std::unique_ptr<GImageLoader> Make()
{
    return std::make_unique<Loader>();
}

constexpr bool Probed = true;
constexpr bool ByExtensionOnly = false;

// Keep ids unique: FindImageFormat stops at the first match, so a second line with the same id
// would never be returned by it.
const GImageFormatEntry kFormats[] = {
    {ImageFormatJPG, "jpg;jpe;jpeg;jfif", Make<GImageLoaderJPG>, Probed},
    {ImageFormatNVB, "nvb", Make<GImageLoaderNVB>, Probed},
    {ImageFormatHNI, "hni", Make<GImageLoaderHNI>, Probed},
    {ImageFormatPNG, "png", Make<GImageLoaderPNG>, Probed},
    {ImageFormatLBM, "lbm;iff", Make<GImageLoaderLBM>, Probed},
    {ImageFormatRAS, "ras;rast;sun", Make<GImageLoaderRAS>, Probed},
    {ImageFormatPCX, "pcx", Make<GImageLoaderPCX>, Probed},
    {ImageFormatICO, "ico", Make<GImageLoaderICO>, Probed},
    {ImageFormatGIF, "gif", Make<GImageLoaderGIF>, Probed},
    {ImageFormatBMP, "bmp;dib;rle", Make<GImageLoaderBMP>, Probed},
    {ImageFormatWMF, "wmf;emf", Make<GImageLoaderWMF>, ByExtensionOnly},
    {ImageFormatTIF, "tif;tiff", Make<GImageLoaderTIF>, Probed},
    {ImageFormatTGA, "tga", Make<GImageLoaderTGA>, Probed},
    {ImageFormatPSD, "psd", Make<GImageLoaderPSD>, Probed},
    {ImageFormatPCD, "pcd", Make<GImageLoaderPCD>, Probed},
    {ImageFormatPBM, "pbm", Make<GImageLoaderPBM>, Probed},
    {ImageFormatPGM, "pgm", Make<GImageLoaderPGM>, Probed},
    {ImageFormatPPM, "ppm", Make<GImageLoaderPPM>, Probed},
};
} // namespace

std::span<const GImageFormatEntry> ImageFormatTable()
{
    return kFormats;
}

const GImageFormatEntry* FindImageFormat(GImageFormat format)
{
    for (const GImageFormatEntry& entry : kFormats)
        if (entry.format == format)
            return &entry;
    // GImageLoader::GetExtensions turns this null into an empty string.
    return nullptr;
}
