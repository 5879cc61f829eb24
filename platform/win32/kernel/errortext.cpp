/*
 * Looks up the English message for an error code in a fixed table and copies it into the caller's
 * buffer. FormatMessageA first refuses the modes it does not offer, then finds the text, adds the
 * line end if wanted and checks the size before writing, so a failed call leaves the buffer
 * unchanged.
 */
#include "error.h"
#include "file.h"

#include <cstring>
#include <string>

namespace
{
// One table row. The text is stored without its line end, because FormatMessageA decides for each
// call whether to add it.
struct ErrorText
{
    DWORD code;
    const char* text;
};

// The texts of the codes our programs show to people; written as the system would phrase them.
const ErrorText kTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {1, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough storage is available to complete this operation."},
    {15, "The system cannot find the drive specified."},
    {16, "The directory cannot be removed."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {19, "The media is write protected."},
    {21, "The device is not ready."},
    {23, "Data error (cyclic redundancy check)."},
    {29, "The system cannot write to the specified device."},
    {30, "The system cannot read from the specified device."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {39, "The disk is full."},
    {50, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {82, "The directory or file cannot be created."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {740, "The requested operation requires elevation."},
    {1155, "No application is associated with the specified file for this operation."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file."},
};

// Searches from the top, so the first row with the code wins and the order of the rows does not
// otherwise matter. Null means that the code has no row; code 0 has one and is found like the
// others.
const char* TextOf(DWORD code)
{
    for (const ErrorText& e : kTexts)
        if (e.code == code)
            return e.text;
    return nullptr;
}
} // namespace

DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, va_list* Arguments)
{
    (void)lpSource;
    (void)dwLanguageId;
    (void)Arguments;
    // FROM_SYSTEM must be set, and combining it with FROM_STRING or FROM_HMODULE is refused too.
    // The insert flags pass this check but change nothing, since the text is copied as it stands.
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) ||
        (dwFlags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) || !lpBuffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = TextOf(dwMessageId);
    if (!text)
    {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // The low byte of the flags only decides about the line end: a width such as 40 does not wrap
    // the text at 40 characters.
    std::string out = text;
    // A width of 0 keeps the system's line end; any width (MAX_WIDTH_MASK) drops it.
    if ((dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == 0)
        out += "\r\n";
    // The terminator must fit as well. Code 5, "Access is denied.", has 17 characters, 19 with CR
    // LF, so nSize must be at least 20 and the answer is 19. With a nonzero width, 18 is enough
    // and the answer is 17. An nSize of 0 always ends here.
    if (out.size() + 1 > nSize)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, out.c_str(), out.size() + 1);
    return static_cast<DWORD>(out.size());
}
