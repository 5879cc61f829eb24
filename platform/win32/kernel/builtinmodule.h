// The system's own modules ("USER32.DLL", "kernel32.dll", ...): our platform provides them
// itself, so loading one by its system name never reaches a file on a search path. Their handles
// are tags; GetProcAddress finds only what the platform registers for them.
#pragma once
#include "module.h"

namespace win32
{
// The handle of the built-in module of that name (case ignored, ".dll" optional, no folder), or
// null when the name is not one of them.
HMODULE BuiltinModule(const char* name);
bool IsBuiltinModule(HMODULE module);
// The module's name as the system writes it ("user32.dll"); null for other handles.
const char* BuiltinModuleName(HMODULE module);
// Makes a function of the platform reachable through GetProcAddress of its system module, by name
// or by ordinal (MAKEINTRESOURCE); registering again replaces the function.
void RegisterBuiltinExport(const char* module, const char* name, FARPROC proc);
void RegisterBuiltinOrdinal(const char* module, WORD ordinal, FARPROC proc);
// The registered function, or null.
FARPROC BuiltinExport(HMODULE module, const char* name);
FARPROC BuiltinOrdinal(HMODULE module, WORD ordinal);
// False for a module a higher layer provides (the TWAIN source manager) until it names its loader:
// until then LoadLibrary and GetModuleHandle do not find it.
bool BuiltinModuleInstalled(HMODULE module);
// A module whose loading does work in a higher layer (registering its window classes) names a
// loader here; LoadLibrary runs it on every load and fails with ERROR_MOD_NOT_FOUND when it
// answers false, as for a module that is not installed.
void SetBuiltinModuleLoader(const char* module, bool (*loader)());
// Runs the module's loader; true when it has none.
bool LoadBuiltinModule(HMODULE module);
} // namespace win32
