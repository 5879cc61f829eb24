// A libFuzzer target for the comma text of string lists, the form in which the picture selector
// keeps its folder and pattern boxes in the user settings file (section "ImgSel"). Each input is
// the text of one key as a user or another program may have left it.
//
// Beyond what the sanitizers catch, findings are: entries read from the program's own comma text
// that differ from the entries it was written from, and a comma text that changes when the
// entries read back from it are written again.
#include "FuzzSupport.h"
#include "TStringList.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Entries(const TStrings& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.emplace_back(list.GetStrings(i).c_str(), list.GetStrings(i).Length());
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TStringList read;
    read.SetCommaText(AnsiString(std::string(reinterpret_cast<const char*>(data), size)));
    const std::vector<std::string> entries = Entries(read);
    const AnsiString written = read.GetCommaText();
    TStringList again;
    again.SetCommaText(written);
    if (Entries(again) != entries)
        fuzz::Finding("%zu entries read from \"%s\" do not read back from their own comma text (%d)",
                      entries.size(), written.c_str(), again.GetCount());
    // Writing what was read back once more gives the same text: the form is stable.
    if (again.GetCommaText() != written)
        fuzz::Finding("the comma text of the entries read back changed: \"%s\"", written.c_str());
    return 0;
}
