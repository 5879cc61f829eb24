// A libFuzzer target for the reader of "text/uri-list", the form in which other programs drop and
// copy files. Each input is a list as another program would send it.
//
// Beyond what the sanitizers catch, findings are: a path that is not absolute or holds a zero
// byte, and a list of the paths read that does not read back as the same paths.
#include "FuzzSupport.h"
#include "UriList.h"

#include <string>
#include <vector>

namespace
{
void Check(const std::vector<std::string>& files)
{
    for (const std::string& f : files)
    {
        if (f.empty() || f[0] != '/')
            fuzz::Finding("a dropped path that is not absolute: \"%s\"", f.c_str());
        if (f.find('\0') != std::string::npos)
            fuzz::Finding("a dropped path holding a zero byte: \"%s\"", f.c_str());
    }
    if (display::FilesFromUriList(display::UriListFromFiles(files)) != files)
        fuzz::Finding("the paths read do not read back from their own list");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string list(reinterpret_cast<const char*>(data), size);
    Check(display::FilesFromUriList(list));
    Check(display::FilesFromUriList(list, "fuzzhost"));
    return 0;
}
