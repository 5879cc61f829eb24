#include "TransformJpegFileInPlace.h"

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

// Creates the new file beside the source, only when no file of that name exists: a file that
// happens to have the name is never overwritten, another unique name is taken instead. Owner
// access only until the file is complete. Sets name to the file's path; none on failure.
FILE* CreateTemporary(const std::string& source, std::string& name)
{
    name = JpegInPlaceTemporaryPath(GString(source.c_str())).GetData();
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
    {
        std::string pattern = name + ".XXXXXX";
        fd = mkostemp(pattern.data(), O_CLOEXEC);
        name = pattern;
    }
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (!file)
    {
        close(fd);
        unlink(name.c_str());
    }
    return file;
}

// Writes the new file through to the disk and gives it the original's permissions (and owner,
// where allowed), then closes it. False when anything of it could not be written.
bool CompleteTemporary(FILE* file, const struct stat& original)
{
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    const int fd = fileno(file);
    ok = ok && fsync(fd) == 0;
    ok = ok && fchmod(fd, original.st_mode & 07777) == 0;
    // The original's owner gets the file back where that is allowed (an administrator replacing
    // someone's file); otherwise it stays the caller's.
    if (ok && fchown(fd, original.st_uid, original.st_gid) != 0)
        errno = 0;
    return std::fclose(file) == 0 && ok;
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
    // A symbolic link stays a link: the file it points to is the one replaced.
    char* resolved = realpath(path.GetData(), nullptr);
    if (!resolved)
        return false;
    const std::string source = resolved;
    std::free(resolved);

    struct stat info;
    if (stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Replacing a file takes only the folder's permission; a read-only file is left alone all
    // the same.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(source.c_str(), W_OK) != 0)
        return false;

    FILE* in = std::fopen(source.c_str(), "rb");
    if (!in)
        return false;
    std::string temporary;
    FILE* out = CreateTemporary(source, temporary);
    if (!out)
    {
        std::fclose(in);
        return false;
    }
    bool ok = TransformStreams(in, out, uint64_t(info.st_size), code);
    std::fclose(in);
    ok = CompleteTemporary(out, info) && ok;
    // The new file takes the original's name in one step: at every moment one of the two is
    // complete under that name.
    if (ok && std::rename(temporary.c_str(), source.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}
