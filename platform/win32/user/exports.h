// The functions programs look up at run time in the system modules (GetProcAddress of
// LoadLibrary("USER32.DLL") and the like) rather than link to: this layer makes them reachable
// through the kernel's table of built-in exports.
#pragma once

namespace win32
{
// Registers every such function of this layer and of the layers below it; runs once however
// often it is called. Window creation calls it at load time, so any program that makes windows
// has the table filled before its first lookup.
void RegisterUserExports();
} // namespace win32
