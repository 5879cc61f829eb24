// Every test program runs in a sandbox: HOME, the XDG folders, TMPDIR and the program's own
// redirections point into a fresh folder that is removed when the program ends, so no test
// ever touches a real user's files.
#pragma once
#include <string>

namespace testenv
{

// The sandbox folder of this test program, with a trailing "/".
const std::string& SandboxDir();

// A fresh, empty folder inside the sandbox (with a trailing "/"), unique per call.
std::string MakeScratchDir(const std::string& hint = "scratch");

// Writes a whole file; returns false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file; the empty string when it cannot be read.
std::string ReadFile(const std::string& path);

// Runs a command through /bin/sh and returns its standard output; sets *status to its exit status.
std::string RunCommand(const std::string& command, int* status = nullptr);

} // namespace testenv
