// A file or folder path that knows its parts (folder, file name, title, extension), and the
// file-system helpers around it. The separator is "/"; folders are kept with a trailing "/".
#pragma once
#include "GString.h"

#include "wintypes.h"

class GTime;

// The one path separator of the program.
inline constexpr const char* kPathSeparator = "/";

class GFileName : public GString
{
  public:
    GFileName();
    GFileName(const GFileName& other);
    GFileName(const GString& other);
    GFileName(const char* text);
    ~GFileName() override;

    GFileName& operator=(const GFileName& other) = default;
    using GString::operator=;

    // The parts; the name itself is left unchanged.
    GString GetDirectory() const;
    GString GetFileName(bool withExtension) const;
    GString GetExtension() const;
    bool HasExtension() const;
    GStringVector SplitPath() const;

    // Changes in place.
    void SetFileName(const GString& fileName, bool keepExtension);
    void SetExtension(const GString& extension);
    void AppendSeparator();
    void AppendDirectory(const GString& component);
    void RemoveLastComponent();

    // The file system.
    bool FileExists() const;
    bool DirExists() const;
    bool Delete() const;
    bool CopyTo(const GFileName& destination) const;
    bool SetCurrentDir() const;
    bool GetLastWriteTime(GTime& time) const;
    bool CreateDirectories() const;
    // Opens the file through the shell; with wait, waits for the started program to end and
    // stores its exit code when exitCode is given and the code can be read.
    bool Execute(const GString& parameters, bool wait, DWORD* exitCode = nullptr) const;
};

// The current folder with a trailing "/"; empty when the system cannot tell it.
GFileName GetCurrentDir();
// The user's private temporary folder with a trailing "/"; empty when there is none.
GFileName GetTempDir();
// The shell's silent copy of one source (wildcards and whole folders allowed) to a destination.
bool CopyFilesShell(const GFileName& source, const GFileName& destination);
// Opens a document, folder or web address with the desktop's program for it.
void ShellOpen(const GString& target);
