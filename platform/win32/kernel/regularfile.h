// Opening and reading the files the program only ever expects to be ordinary files: settings,
// registry hives, skins, presets, bitmaps, modules. A named pipe in their place would block the
// open or the read for ever, and a device such as /dev/zero never ends; so every such reader goes
// through here. Only a regular file (links followed) is opened, the open never blocks, and no more
// than a bound the caller gives is read.
//
// A refused file sets the last error (ERROR_BAD_FILE_TYPE, ERROR_FILE_TOO_LARGE) and gives a
// sentence naming it, such as "/x/Brovista.ini" is a named pipe, not a regular file. A caller that
// takes the sentence (the `why` argument) says it its own way; one that passes none leaves the
// saying to this module, which writes it once per file on the error output. A missing file is no
// refusal: ERROR_FILE_NOT_FOUND, and nothing is said.
#pragma once
#include "wintypes.h"

#include <cstdint>
#include <cstdio>
#include <string>

#ifndef ERROR_BAD_FILE_TYPE
#define ERROR_BAD_FILE_TYPE 222L
#endif
#ifndef ERROR_FILE_TOO_LARGE
#define ERROR_FILE_TOO_LARGE 223L
#endif

struct stat;

namespace win32
{

enum class RegularFileCheck
{
    Ok,        // a regular file within the bound
    Missing,   // no such file (or a folder on the way is missing)
    Refused,   // no regular file, or larger than the bound
    Unreadable // there, but it cannot be opened (permissions and the like)
};

// Looks at the file without opening it.
RegularFileCheck CheckRegularFile(const std::string& path, std::uint64_t maxBytes,
                                  std::string* why = nullptr);

// A descriptor open for reading (close-on-exec, blocking reads), or -1. *info, when given, holds
// what fstat says of the opened file.
int OpenRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* why = nullptr,
                    struct stat* info = nullptr);

// The same as a stdio stream for binary reading, or null.
std::FILE* OpenRegularFileStream(const std::string& path, std::uint64_t maxBytes, std::string* why = nullptr);

// The whole file. A file that grows past the bound while it is read is refused as well.
bool ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& data,
                     std::string* why = nullptr, struct stat* info = nullptr);

// The bound as a reader says it: "16 MiB", "64 KiB" or "1000 bytes".
std::string DescribeFileSize(std::uint64_t bytes);

} // namespace win32
