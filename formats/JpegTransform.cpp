#include "JpegTransform.h"

#include "JpegMemory.h"
#include "UpdateExifBlock.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Marker data is at most this long: the 16-bit segment length counts itself.
constexpr unsigned MaxMarkerData = 65533;

bool IsTransposing(JpegTransform code)
{
    return code == JpegTranspose || code == JpegTransverse || code == JpegRotate90 || code == JpegRotate270;
}

// Codes whose result is mirrored left to right (after any transposition); their right edge is
// the one trimmed.
bool MirrorsLeftRight(JpegTransform code)
{
    return code == JpegFlipHorizontal || code == JpegTransverse || code == JpegRotate90 ||
           code == JpegRotate180;
}

// Likewise top to bottom; their bottom edge is trimmed.
bool MirrorsTopBottom(JpegTransform code)
{
    return code == JpegFlipVertical || code == JpegTransverse || code == JpegRotate180 ||
           code == JpegRotate270;
}

JDIMENSION RoundUp(JDIMENSION value, int multiple)
{
    return (value + JDIMENSION(multiple) - 1) / JDIMENSION(multiple) * JDIMENSION(multiple);
}

void MaxSampling(const jpeg_compress_struct* dst, int& maxH, int& maxV)
{
    maxH = 1;
    maxV = 1;
    for (int ci = 0; ci < dst->num_components; ++ci)
    {
        if (dst->comp_info[ci].h_samp_factor > maxH)
            maxH = dst->comp_info[ci].h_samp_factor;
        if (dst->comp_info[ci].v_samp_factor > maxV)
            maxV = dst->comp_info[ci].v_samp_factor;
    }
}

// Greyscale output is possible from a YCbCr file whose luminance has the full resolution, or
// from a grey file.
bool CanForceGreyscale(const jpeg_decompress_struct* src)
{
    if (src->jpeg_color_space == JCS_GRAYSCALE && src->num_components == 1)
        return true;
    return src->jpeg_color_space == JCS_YCbCr && src->num_components == 3 &&
           src->comp_info[0].h_samp_factor == src->max_h_samp_factor &&
           src->comp_info[0].v_samp_factor == src->max_v_samp_factor;
}

void TransposeQuantTables(j_compress_ptr dst)
{
    for (int t = 0; t < NUM_QUANT_TBLS; ++t)
    {
        JQUANT_TBL* table = dst->quant_tbl_ptrs[t];
        if (!table)
            continue;
        for (int row = 0; row < DCTSIZE; ++row)
            for (int col = row + 1; col < DCTSIZE; ++col)
            {
                const UINT16 value = table->quantval[row * DCTSIZE + col];
                table->quantval[row * DCTSIZE + col] = table->quantval[col * DCTSIZE + row];
                table->quantval[col * DCTSIZE + row] = value;
            }
    }
}

bool IsExifMarker(const jpeg_marker_struct* marker)
{
    return marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
           std::memcmp(marker->data, "Exif\0\0", 6) == 0;
}

// Builds the EXIF block of one marker, rewrites it for the new size and code, and copies the
// result's data (all but the length field) into room, which holds MaxMarkerData bytes. Returns
// the data length, or 0 when the marker is kept as it was. Calls no libjpeg routine, so no
// libjpeg error can jump over this function's objects; nothing may escape from it either.
unsigned RebuildExifMarkerData(const JOCTET* data, unsigned length, JOCTET* room, JDIMENSION width,
                               JDIMENSION height, JpegTransform code) noexcept
{
    if (length > MaxMarkerData)
        return 0;
    const unsigned blockLength = length + 2;
    unsigned char* block = static_cast<unsigned char*>(std::malloc(blockLength));
    if (!block)
        return 0;
    block[0] = static_cast<unsigned char>(blockLength >> 8);
    block[1] = static_cast<unsigned char>(blockLength);
    std::memcpy(block + 2, data, length);
    unsigned result = 0;
    try
    {
        UpdateExifBlock(block, nullptr, int(width), int(height), code, false, JpegLosslessTransform);
        if (block)
        {
            // The rebuilt block's own length field tells its size; the sizes may have been
            // rewritten in place even when the thumbnail could not be transformed.
            const unsigned newLength = unsigned(block[0]) << 8 | block[1];
            if (newLength >= 8)
            {
                std::memcpy(room, block + 2, newLength - 2);
                result = newLength - 2;
            }
        }
    }
    catch (...)
    {
        result = 0;
    }
    std::free(block);
    return result;
}

// Rewrites the kept EXIF markers for the destination size. Markers that cannot be rewritten are
// copied as they were.
void AdjustExifMarkers(j_decompress_ptr src, j_compress_ptr dst, JpegTransform code)
{
    for (jpeg_saved_marker_ptr marker = src->marker_list; marker; marker = marker->next)
    {
        if (!IsExifMarker(marker))
            continue;
        dst->write_JFIF_header = FALSE;
        if (code == JpegTransformNone)
            continue;
        // The room comes from the decompressor's pool, taken before the block is built, so an
        // allocation error cannot leave the block behind.
        JOCTET* room = static_cast<JOCTET*>(
            (*src->mem->alloc_large)(reinterpret_cast<j_common_ptr>(src), JPOOL_IMAGE, MaxMarkerData));
        const unsigned newLength = RebuildExifMarkerData(marker->data, marker->data_length, room,
                                                         dst->image_width, dst->image_height, code);
        if (newLength)
        {
            marker->data = room;
            marker->data_length = newLength;
        }
    }
}

// A block turned and mirrored: destination coefficient k comes from source coefficient
// from[k] with the sign sign[k].
struct BlockMapping
{
    int from[DCTSIZE2];
    JCOEF sign[DCTSIZE2];

    BlockMapping(bool transpose, bool negateOddColumns, bool negateOddRows)
    {
        for (int k = 0; k < DCTSIZE2; ++k)
        {
            const int row = k / DCTSIZE, col = k % DCTSIZE;
            from[k] = transpose ? col * DCTSIZE + row : k;
            const bool negate = (negateOddColumns && (col & 1)) != (negateOddRows && (row & 1));
            sign[k] = negate ? -1 : 1;
        }
    }

    void Apply(const JCOEF* source, JCOEF* target) const
    {
        for (int k = 0; k < DCTSIZE2; ++k)
            target[k] = static_cast<JCOEF>(sign[k] * source[from[k]]);
    }
};

// Code 1 on the source's own arrays: the blocks of the whole area swap places mirrored, an odd
// middle block is mirrored onto itself, the blocks right of the area stay.
void MirrorInPlace(j_decompress_ptr src, jvirt_barray_ptr array, JDIMENSION rows, JDIMENSION wholeWidth)
{
    const BlockMapping mirror(false, true, false);
    JBLOCK saved;
    for (JDIMENSION y = 0; y < rows; ++y)
    {
        JBLOCKROW row =
            (*src->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(src), array, y, 1, TRUE)[0];
        for (JDIMENSION x = 0; x < wholeWidth / 2; ++x)
        {
            JCOEF* left = row[x];
            JCOEF* right = row[wholeWidth - 1 - x];
            std::memcpy(saved, left, sizeof(JBLOCK));
            mirror.Apply(right, left);
            mirror.Apply(saved, right);
        }
        if (wholeWidth & 1)
        {
            JCOEF* middle = row[wholeWidth / 2];
            std::memcpy(saved, middle, sizeof(JBLOCK));
            mirror.Apply(saved, middle);
        }
    }
}

// Fills a destination array of cols x rows blocks. Destination block (x, y) comes from the
// source block at (ux, uy) (transposed: (uy, ux)), where ux = wd - 1 - x inside the whole width
// wd when the code mirrors left to right, else x; uy likewise. Blocks outside the whole area are
// only transposed or copied.
void FillWorkspace(j_decompress_ptr src, jvirt_barray_ptr source, jvirt_barray_ptr target, JDIMENSION cols,
                   JDIMENSION rows, JDIMENSION wd, JDIMENSION hd, JpegTransform code)
{
    const bool transpose = IsTransposing(code);
    const bool mirrorX = MirrorsLeftRight(code);
    const bool mirrorY = MirrorsTopBottom(code);
    // Indexed by [inside the area horizontally][inside vertically].
    const BlockMapping mappings[2][2] = {
        {BlockMapping(transpose, false, false), BlockMapping(transpose, false, mirrorY)},
        {BlockMapping(transpose, mirrorX, false), BlockMapping(transpose, mirrorX, mirrorY)},
    };
    const j_common_ptr common = reinterpret_cast<j_common_ptr>(src);
    for (JDIMENSION y = 0; y < rows; ++y)
    {
        JBLOCKROW out = (*src->mem->access_virt_barray)(common, target, y, 1, TRUE)[0];
        const bool insideY = mirrorY && y < hd;
        const JDIMENSION uy = insideY ? hd - 1 - y : y;
        JBLOCKROW in = nullptr;
        if (!transpose)
            in = (*src->mem->access_virt_barray)(common, source, uy, 1, FALSE)[0];
        for (JDIMENSION x = 0; x < cols; ++x)
        {
            const bool insideX = mirrorX && x < wd;
            const JDIMENSION ux = insideX ? wd - 1 - x : x;
            const JCOEF* block;
            if (transpose)
                block = (*src->mem->access_virt_barray)(common, source, ux, 1, FALSE)[0][uy];
            else
                block = in[ux];
            mappings[insideX][insideY].Apply(block, out[x]);
        }
    }
}
} // namespace

void JpegTransformLimitMemory(j_decompress_ptr src, uint64_t inputLength)
{
    // Each 8 x 8 block costs 128 bytes in the source's arrays and as much in the transform's.
    // Huffman-coded data spends at least one bit per block (the first DC scan of a progressive
    // file), so a file of n bytes holds at most 8 n blocks: 2048 n bytes of arrays. The floor
    // leaves room for the rare arithmetic-coded file that packs more.
    constexpr uint64_t Floor = uint64_t(128) << 20;
    constexpr uint64_t Ceiling = uint64_t(1) << 40;
    uint64_t budget = inputLength < Ceiling / 2048 ? inputLength * 2048 : Ceiling;
    if (budget < Floor)
        budget = Floor;
    src->mem->max_memory_to_use = static_cast<long>(budget);
}

void JpegCopyMarkersSetup(j_decompress_ptr src, MarkerCopyMode mode)
{
    if (mode >= MarkerCopyComments)
        jpeg_save_markers(src, JPEG_COM, 0xFFFF);
    if (mode >= MarkerCopyAll)
        for (int m = 0; m < 16; ++m)
            jpeg_save_markers(src, JPEG_APP0 + m, 0xFFFF);
}

void JpegTransformRequestWorkspace(j_decompress_ptr src, JpegTransformOptions& options)
{
    options.numComponents = options.forceGreyscale && CanForceGreyscale(src) ? 1 : src->num_components;
    options.workspace = nullptr;
    const JpegTransform code = options.transform;
    if (code == JpegTransformNone || code == JpegFlipHorizontal || code > JpegRotate270)
        return;
    const j_common_ptr common = reinterpret_cast<j_common_ptr>(src);
    jvirt_barray_ptr* arrays = static_cast<jvirt_barray_ptr*>((*src->mem->alloc_small)(
        common, JPOOL_IMAGE, sizeof(jvirt_barray_ptr) * size_t(options.numComponents)));
    for (int ci = 0; ci < options.numComponents; ++ci)
    {
        const jpeg_component_info* comp = src->comp_info + ci;
        const JDIMENSION cols = RoundUp(comp->width_in_blocks, comp->h_samp_factor);
        const JDIMENSION rows = RoundUp(comp->height_in_blocks, comp->v_samp_factor);
        if (IsTransposing(code))
            arrays[ci] = (*src->mem->request_virt_barray)(common, JPOOL_IMAGE, FALSE, rows, cols,
                                                          JDIMENSION(comp->h_samp_factor));
        else
            arrays[ci] = (*src->mem->request_virt_barray)(common, JPOOL_IMAGE, FALSE, cols, rows,
                                                          JDIMENSION(comp->v_samp_factor));
    }
    options.workspace = arrays;
}

jvirt_barray_ptr* JpegTransformAdjustParameters(j_decompress_ptr src, j_compress_ptr dst,
                                                jvirt_barray_ptr* srcArrays, JpegTransformOptions& options)
{
    const JpegTransform code = options.transform;
    if (options.numComponents == 1 && dst->num_components == 3)
    {
        // Forced greyscale: only the luminance, with its own quantization table.
        const int table = dst->comp_info[0].quant_tbl_no;
        const int id = dst->comp_info[0].component_id;
        jpeg_set_colorspace(dst, JCS_GRAYSCALE);
        dst->comp_info[0].quant_tbl_no = table;
        dst->comp_info[0].component_id = id;
    }
    if (IsTransposing(code))
    {
        const JDIMENSION width = dst->image_width;
        dst->image_width = dst->image_height;
        dst->image_height = width;
        for (int ci = 0; ci < dst->num_components; ++ci)
        {
            jpeg_component_info* comp = dst->comp_info + ci;
            const int h = comp->h_samp_factor;
            comp->h_samp_factor = comp->v_samp_factor;
            comp->v_samp_factor = h;
        }
        TransposeQuantTables(dst);
    }
    if (options.trim)
    {
        int maxH, maxV;
        MaxSampling(dst, maxH, maxV);
        const JDIMENSION mcuWidth = JDIMENSION(maxH * DCTSIZE), mcuHeight = JDIMENSION(maxV * DCTSIZE);
        if (MirrorsLeftRight(code) && dst->image_width >= mcuWidth)
            dst->image_width = dst->image_width / mcuWidth * mcuWidth;
        if (MirrorsTopBottom(code) && dst->image_height >= mcuHeight)
            dst->image_height = dst->image_height / mcuHeight * mcuHeight;
    }
    AdjustExifMarkers(src, dst, code);
    return options.workspace ? options.workspace : srcArrays;
}

void JpegCopyMarkersExecute(j_decompress_ptr src, j_compress_ptr dst, MarkerCopyMode mode)
{
    for (jpeg_saved_marker_ptr marker = src->marker_list; marker; marker = marker->next)
    {
        const bool comment = marker->marker == JPEG_COM;
        if (comment ? mode < MarkerCopyComments : mode < MarkerCopyAll)
            continue;
        // The compressor writes its own JFIF or Adobe marker; a second one would contradict it.
        if (dst->write_JFIF_header && marker->marker == JPEG_APP0 && marker->data_length >= 5 &&
            std::memcmp(marker->data, "JFIF\0", 5) == 0)
            continue;
        if (dst->write_Adobe_marker && marker->marker == JPEG_APP0 + 14 && marker->data_length >= 5 &&
            std::memcmp(marker->data, "Adobe", 5) == 0)
            continue;
        jpeg_write_marker(dst, marker->marker, marker->data, marker->data_length);
    }
}

void JpegTransformExecute(j_decompress_ptr src, j_compress_ptr dst, jvirt_barray_ptr* srcArrays,
                          JpegTransformOptions& options)
{
    const JpegTransform code = options.transform;
    if (code == JpegTransformNone || code > JpegRotate270)
        return;
    if (code != JpegFlipHorizontal && !options.workspace)
        return;
    int maxH, maxV;
    MaxSampling(dst, maxH, maxV);
    // The whole iMCU columns and rows of the destination: only they can be mirrored.
    const JDIMENSION wholeCols = dst->image_width / JDIMENSION(maxH * DCTSIZE);
    const JDIMENSION wholeRows = dst->image_height / JDIMENSION(maxV * DCTSIZE);
    for (int ci = 0; ci < options.numComponents && ci < dst->num_components; ++ci)
    {
        const jpeg_component_info* s = src->comp_info + ci;
        const jpeg_component_info* d = dst->comp_info + ci;
        const JDIMENSION wd = wholeCols * JDIMENSION(d->h_samp_factor);
        const JDIMENSION hd = wholeRows * JDIMENSION(d->v_samp_factor);
        const JDIMENSION srcCols = RoundUp(s->width_in_blocks, s->h_samp_factor);
        const JDIMENSION srcRows = RoundUp(s->height_in_blocks, s->v_samp_factor);
        if (code == JpegFlipHorizontal)
        {
            MirrorInPlace(src, srcArrays[ci], srcRows, wd <= srcCols ? wd : srcCols);
            continue;
        }
        const bool transpose = IsTransposing(code);
        const JDIMENSION cols = transpose ? srcRows : srcCols;
        const JDIMENSION rows = transpose ? srcCols : srcRows;
        FillWorkspace(src, srcArrays[ci], options.workspace[ci], cols, rows, wd <= cols ? wd : cols,
                      hd <= rows ? hd : rows, code);
    }
}
