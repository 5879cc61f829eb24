// A file stream on a fresh temporary file in the user's private temporary folder; the file goes
// with the stream. Also the naming, clean-up and recognition of the program's temporary files.
#pragma once
#include "GFileStream.h"

#include <memory>

class GTmpFileStream : public GFileStream
{
  public:
    // Raises GExFileStreamError when no temporary file can be made.
    GTmpFileStream();
    ~GTmpFileStream() override;
};

// A new temporary stream that opened, or null: for callers where a full or missing temporary
// folder makes the operation fail rather than throw.
std::unique_ptr<GTmpFileStream> NewTmpFileStream();

// temporary folder + prefix + digits + "." + extension, for the first digit count from fewest to
// most that gives a name nothing has yet; empty when none was found or there is no folder.
GFileName MakeTempFileName(const GString& prefix, const GString& extension, int fewestDigits, int mostDigits);
// Deletes the files of the temporary folder whose names begin with the prefix, whatever their
// extension (the extension is not used). Links are removed themselves, never followed.
void DeleteTempFiles(const GString& prefix, const GString& extension);
// True when the temporary folder's path, trailing separator included, occurs in the path.
bool IsInTempDir(const GString& path);
