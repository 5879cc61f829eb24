#include "TransformJpegFileInPlace.h"

#include "FileReplacement.h"
#include "JpegErrorTrap.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Transforms the JPEG read from in into out. Keeps only plain data in its frame: a libjpeg
// error jumps back to its setjmp. False on any error, and when the source's picture data is
// damaged: the blanks the decoder would put in its place must not replace the file.
bool TransformStreams(FILE* in, FILE* out, uint64_t inputLength, JpegTransform code)
{
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    JpegErrorTrap trap;
    jpeg_progress_mgr progress;
    JpegTransformOptions options;
    options.transform = code;
    options.trim = true;
    options.forceGreyscale = false;
    std::memset(&src, 0, sizeof src);
    std::memset(&dst, 0, sizeof dst);
    src.err = JpegTrapErrors(trap);
    dst.err = &trap.manager;
    if (setjmp(trap.jump))
    {
        jpeg_destroy_compress(&dst);
        jpeg_destroy_decompress(&src);
        return false;
    }
    jpeg_create_decompress(&src);
    jpeg_create_compress(&dst);
    JpegTransformLimitMemory(&src, inputLength);
    src.progress = JpegScanLimit(progress);

    jpeg_stdio_src(&src, in);
    JpegCopyMarkersSetup(&src, MarkerCopyAll);
    jpeg_read_header(&src, TRUE);
    JpegTransformRequestWorkspace(&src, options);
    jvirt_barray_ptr* srcArrays = jpeg_read_coefficients(&src);
    if (trap.damageWarnings != 0)
    {
        jpeg_destroy_compress(&dst);
        jpeg_destroy_decompress(&src);
        return false;
    }
    jpeg_copy_critical_parameters(&src, &dst);
    jvirt_barray_ptr* dstArrays = JpegTransformAdjustParameters(&src, &dst, srcArrays, options);

    jpeg_stdio_dest(&dst, out);
    jpeg_write_coefficients(&dst, dstArrays);
    JpegCopyMarkersExecute(&src, &dst, MarkerCopyAll);
    JpegTransformExecute(&src, &dst, srcArrays, options);

    jpeg_finish_compress(&dst);
    jpeg_destroy_compress(&dst);
    jpeg_finish_decompress(&src);
    jpeg_destroy_decompress(&src);
    return true;
}

} // namespace

GString JpegInPlaceTemporaryPath(const GString& path)
{
    std::string name = path.GetData() ? path.GetData() : "";
    if (name.empty())
        return GString();
    name.back() = name.back() == '~' ? '_' : '~';
    return GString(name.c_str());
}

bool TransformJpegFileInPlace(const GString& path, JpegTransform code)
{
    if (path.GetLength() == 0 || code > JpegRotate270)
        return false;
    // The replacement follows a link to its file and refuses a read-only one before anything is
    // written; the file must exist, as there is nothing to transform otherwise.
    char* resolved = realpath(path.GetData(), nullptr);
    if (!resolved)
        return false;
    const std::string source = resolved;
    std::free(resolved);
    FileReplacement replacement(GString(source.c_str()),
                                JpegInPlaceTemporaryPath(GString(source.c_str())).GetData());
    if (replacement.IsRefused() || !replacement.TargetExists() || !replacement.IsValid())
        return false;

    struct stat info;
    if (stat(source.c_str(), &info) != 0)
        return false;
    FILE* in = std::fopen(source.c_str(), "rb");
    if (!in)
        return false;
    FILE* out = fdopen(replacement.GetDescriptor(), "wb");
    if (!out)
    {
        std::fclose(in);
        return false;
    }
    replacement.ReleaseDescriptor();
    bool ok = TransformStreams(in, out, uint64_t(info.st_size), code);
    std::fclose(in);
    ok = std::fflush(out) == 0 && !std::ferror(out) && ok;
    ok = std::fclose(out) == 0 && ok;
    return ok && replacement.Commit();
}
