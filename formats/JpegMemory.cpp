/*
 * Compresses 32-bit pixels to a JPEG in memory, decodes such data back, and transforms a JPEG
 * through its coefficients without going back to pixels. Compressed output gathers in a malloc'ed
 * buffer that the destination callbacks grow; on success it passes to the caller, who releases it
 * with free, and on a library error the setjmp branch frees it. JpegRoundTrip chains compression
 * and decoding, so its target holds the pixels as the chosen quality leaves them. The functions
 * that own codec objects zero them, attach the trap and call setjmp before creating them.
 */
#include "JpegMemory.h"

#include "JpegErrorTrap.h"
#include "UpdateExifBlock.h"

#include <cstdlib>
#include <cstring>

#include <jerror.h>

// The functions that own codec objects keep only plain data in their frames: a libjpeg error
// jumps back to their setjmp (see JpegErrorTrap.h).

namespace
{
constexpr size_t GrowStep = 65536;

// A destination that collects the compressed data in a malloc'ed buffer growing in 64 KiB steps.
struct GrowingDestination
{
    jpeg_destination_mgr manager; // first member: libjpeg hands back its address
    unsigned char* buffer;
    size_t size;
};

void StartBuffer(j_compress_ptr cinfo)
{
    GrowingDestination* dest = reinterpret_cast<GrowingDestination*>(cinfo->dest);
    // ERREXIT1 does not return, it ends in the trap's longjmp, so the lines below can rely on a
    // buffer.
    if (!dest->buffer)
    {
        dest->buffer = static_cast<unsigned char*>(std::malloc(GrowStep));
        if (!dest->buffer)
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
        dest->size = GrowStep;
    }
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = dest->size;
}

// libjpeg calls this when the buffer is completely full, so the new space starts at the old size.
// The first growth takes 65536 bytes to 131072 and writing resumes at offset 65536. If realloc
// fails, dest->buffer still holds the old block and the owner's error branch frees it.
boolean GrowBuffer(j_compress_ptr cinfo)
{
    GrowingDestination* dest = reinterpret_cast<GrowingDestination*>(cinfo->dest);
    unsigned char* grown = static_cast<unsigned char*>(std::realloc(dest->buffer, dest->size + GrowStep));
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->buffer = grown;
    dest->manager.next_output_byte = grown + dest->size;
    dest->manager.free_in_buffer = GrowStep;
    dest->size += GrowStep;
    return TRUE;
}

// Nothing to flush: the owner works out the length from size and free_in_buffer.
void EndBuffer(j_compress_ptr) {}

void AttachDestination(j_compress_ptr cinfo, GrowingDestination& dest)
{
    dest.manager.init_destination = StartBuffer;
    dest.manager.empty_output_buffer = GrowBuffer;
    dest.manager.term_destination = EndBuffer;
    cinfo->dest = &dest.manager;
}

// Compresses the pixels, with the EXIF block (if any) as APP1.
unsigned char* CompressPixels(const unsigned char* pixels, uint32_t width, uint32_t height,
                              unsigned long& length, int quality, bool progressive,
                              const unsigned char* exifBlock)
{
    jpeg_compress_struct cinfo;
    JpegErrorTrap trap;
    GrowingDestination dest;
    // A zeroed object has no memory manager yet, so jpeg_destroy_compress has nothing to release
    // if creation itself fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    dest.buffer = nullptr;
    dest.size = 0;
    cinfo.err = JpegTrapErrors(trap);
    if (setjmp(trap.jump))
    {
        jpeg_destroy_compress(&cinfo);
        std::free(dest.buffer);
        return nullptr;
    }
    jpeg_create_compress(&cinfo);
    AttachDestination(&cinfo, dest);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    // jpeg_set_defaults turns the JFIF header on, so this must come after it. The EXIF block then
    // directly follows the start-of-image marker.
    cinfo.write_JFIF_header = FALSE;
    // Factors of 1 by 1 for each component keep the colour at full resolution; the default halves
    // it in both directions.
    for (int ci = 0; ci < cinfo.num_components; ++ci)
    {
        cinfo.comp_info[ci].h_samp_factor = 1;
        cinfo.comp_info[ci].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (exifBlock)
    {
        // The block starts with its big-endian length, which counts those two bytes as well: 0x01
        // 0x2C gives 300, so 298 bytes are passed on and jpeg_write_marker writes the length
        // itself. Markers have to come after jpeg_start_compress and before the first scanline.
        const unsigned blockLength = unsigned(exifBlock[0]) << 8 | exifBlock[1];
        if (blockLength >= 8)
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exifBlock + 2, blockLength - 2);
    }
    // The row comes from the codec's image pool, so destroying the object releases it after a jump
    // too.
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, width * 3, 1);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // Source rows are packed, four bytes a pixel in B, G, R order with the fourth dropped: at
        // width 100, row 2 starts at byte 800.
        const unsigned char* in = pixels + size_t(cinfo.next_scanline) * width * 4;
        JSAMPLE* out = row[0];
        for (uint32_t x = 0; x < width; ++x, in += 4, out += 3)
        {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // With 131072 bytes allocated and 60000 still free, the length is 71072.
    length = static_cast<unsigned long>(dest.size - dest.manager.free_in_buffer);
    unsigned char* result = dest.buffer;
    jpeg_destroy_compress(&cinfo);
    return result;
}
} // namespace

// Moves the quantised coefficients, so there is no second quality loss. length is the input size
// on entry and the output size on success; a failure returns null and leaves it alone.
unsigned char* JpegLosslessTransform(const unsigned char* data, unsigned long& length, JpegTransform code)
{
    if (!data || length == 0 || code > JpegRotate270)
        return nullptr;
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    JpegErrorTrap trap;
    jpeg_progress_mgr progress;
    GrowingDestination dest;
    JpegTransformOptions options;
    options.transform = code;
    options.trim = true;
    std::memset(&src, 0, sizeof src);
    std::memset(&dst, 0, sizeof dst);
    dest.buffer = nullptr;
    dest.size = 0;
    src.err = JpegTrapErrors(trap);
    // Both codecs share one trap, so an error in either reaches the same branch.
    dst.err = &trap.manager;
    if (setjmp(trap.jump))
    {
        jpeg_destroy_compress(&dst);
        jpeg_destroy_decompress(&src);
        std::free(dest.buffer);
        return nullptr;
    }
    jpeg_create_decompress(&src);
    jpeg_create_compress(&dst);
    JpegTransformLimitMemory(&src, length);
    // Creation clears the object apart from err and client_data, so the monitor can be attached
    // only now.
    src.progress = JpegScanLimit(progress);
    jpeg_mem_src(&src, data, length);
    AttachDestination(&dst, dest);

    JpegCopyMarkersSetup(&src, MarkerCopyNone);
    jpeg_read_header(&src, TRUE);
    // Workspace has to be requested before jpeg_read_coefficients, which allocates the virtual
    // arrays.
    JpegTransformRequestWorkspace(&src, options);
    jvirt_barray_ptr* srcArrays = jpeg_read_coefficients(&src);
    jpeg_copy_critical_parameters(&src, &dst);
    jvirt_barray_ptr* dstArrays = JpegTransformAdjustParameters(&src, &dst, srcArrays, options);
    // This only registers the arrays; jpeg_finish_compress encodes them. The transform can
    // therefore still run below, and src must live until the finish.
    jpeg_write_coefficients(&dst, dstArrays);
    JpegCopyMarkersExecute(&src, &dst, MarkerCopyNone);
    JpegTransformExecute(&src, &dst, srcArrays, options);
    jpeg_finish_compress(&dst);

    length = static_cast<unsigned long>(dest.size - dest.manager.free_in_buffer);
    unsigned char* result = dest.buffer;
    jpeg_destroy_compress(&dst);
    jpeg_destroy_decompress(&src);
    return result;
}

unsigned char* CompressToJpegMemory(const unsigned char* pixels, uint32_t width, uint32_t height,
                                    uint32_t& length, int quality, bool progressive,
                                    unsigned char** exifBlock)
{
    if (!pixels || width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return nullptr;
    if (exifBlock && *exifBlock)
    {
        try
        {
            UpdateExifBlock(*exifBlock, pixels, int(width), int(height), JpegTransformNone, true);
        }
        catch (...)
        {
            // The block keeps what it had; it is written all the same.
        }
    }
    unsigned long size = 0;
    unsigned char* data =
        CompressPixels(pixels, width, height, size, quality, progressive, exifBlock ? *exifBlock : nullptr);
    // On failure the caller's length keeps its old value.
    if (data)
        length = static_cast<uint32_t>(size);
    return data;
}

// target needs width * height * 4 bytes. The fourth byte of each pixel is left as it was.
bool DecompressJpegMemory(const unsigned char* data, uint32_t length, unsigned char* target, uint32_t width,
                          uint32_t height)
{
    if (!data || length == 0 || !target)
        return false;
    jpeg_decompress_struct cinfo;
    JpegErrorTrap trap;
    jpeg_progress_mgr progress;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = JpegTrapErrors(trap);
    if (setjmp(trap.jump))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = JpegScanLimit(progress);
    jpeg_mem_src(&cinfo, data, length);
    jpeg_read_header(&cinfo, TRUE);
    // Gives the output size before decoding starts, so a mismatch is refused before target is
    // touched.
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.output_width != width || cinfo.output_height != height)
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const int components = cinfo.output_components;
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * JDIMENSION(components), 1);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        unsigned char* out = target + size_t(cinfo.output_scanline) * width * 4;
        jpeg_read_scanlines(&cinfo, row, 1);
        const JSAMPLE* in = row[0];
        if (components == 3)
            for (uint32_t x = 0; x < width; ++x, in += 3, out += 4)
            {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        else if (components == 1)
            for (uint32_t x = 0; x < width; ++x, ++in, out += 4)
                out[0] = out[1] = out[2] = in[0];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool JpegRoundTrip(const unsigned char* source, unsigned char* target, uint32_t width, uint32_t height,
                   int quality, bool progressive, uint32_t& length, unsigned char** exifBlock)
{
    if (!source || !target)
        return false;
    uint32_t size = 0;
    unsigned char* data = CompressToJpegMemory(source, width, height, size, quality, progressive, exifBlock);
    if (!data)
        return false;
    const bool decoded = DecompressJpegMemory(data, size, target, width, height);
    std::free(data);
    // The fourth byte does not travel through the JPEG, so it is taken from source, even when
    // decoding failed. Compression ends before target is written, so both may be the same buffer.
    const size_t pixels = size_t(width) * height;
    for (size_t i = 0; i < pixels; ++i)
        target[i * 4 + 3] = source[i * 4 + 3];
    length = size;
    return decoded;
}
