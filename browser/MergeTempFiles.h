// The panorama inputs as picture files, for the panorama library and the stand-alone panorama
// program: BMP copies in the temporary folder named "~panorama" with up to 10 digits.
#pragma once
#include "GString.h"
#include "MergeElemVector.h"

#include <vector>

// With useSourceFiles an input whose file exists goes as that file; every other input is written
// as a new temporary BMP file, created exclusively. A file that cannot be written ends the
// list there: the inputs from that one on are left out.
void WriteMergeTempFiles(MergeElemVector& elements, std::vector<GString>& names, bool useSourceFiles);
// Deletes the files of the list that exist and are temporary panorama files; a source file that
// was handed on as it is stays.
void DeleteMergeTempFiles(const std::vector<GString>& names);

// The name prefix of the temporary panorama files.
inline constexpr const char* kMergeTempPrefix = "~panorama";
