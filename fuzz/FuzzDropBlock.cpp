// A libFuzzer target for the file-drop block the clipboard takes from other programs: the input is
// read once as a "text/uri-list" turned into a block, and once as a block itself.
//
// Beyond what the sanitizers catch, findings are: a name read from a block that is empty or holds
// a zero byte, and paths of a list that do not come back whole from their own block.
#include "FuzzSupport.h"
#include "UriList.h"
#include "dropblock.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> paths = display::FilesFromUriList(input);
    const std::string block = win32::dropfiles::DropBlockOfNames(paths);
    if (win32::dropfiles::NamesOfDropBlock(block.data(), block.size()) != paths)
        fuzz::Finding("the paths of a list do not come back from their drop block");
    for (const std::string& name : win32::dropfiles::NamesOfDropBlock(data, size))
        if (name.empty() || name.find('\0') != std::string::npos)
            fuzz::Finding("a name read from a drop block that is empty or holds a zero byte");
    return 0;
}
