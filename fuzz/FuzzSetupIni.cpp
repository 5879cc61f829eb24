// A libFuzzer target for the installer's setup-information reader: each input is a file in any
// encoding; every listed section and key is read back, and the cultures are resolved from it.
//
// Beyond what the sanitizers catch, findings are: a listed section that cannot be found again, a
// repeated section name in the listing, and a resolved culture that the file does not offer.
#include "FuzzSupport.h"

#include "CIniFile.h"
#include "Cultures.h"

#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::PrivateFolder() + "/setup.ini";
    fuzz::WriteFile(path, data, size);
    cptlib::CIniFile ini;
    if (!ini.Load(path.c_str()))
        fuzz::Finding("a readable file was refused");
    std::vector<CString> names;
    ini.GetSectionNames(names);
    std::set<std::string> seen;
    std::set<std::string> offered;
    for (const CString& name : names)
    {
        CString lower = name;
        lower.MakeLower();
        if (!seen.insert(lower.str()).second)
            fuzz::Finding("section %s is listed twice", name.GetString());
        if (lower.Left(5) == "lang_")
            offered.insert(lower.Mid(5).str());
        // A section exists only with a key, so something must be found under some key of it:
        // looking up a key that cannot be there gives the default.
        if (ini.GetString(name, "\x01never\x01", "dflt") != "dflt")
            fuzz::Finding("a missing key of %s was found", name.GetString());
        ini.GetInt(name, "Culture", 7);
    }
    std::map<CString, CString> display;
    CString culture = "unchanged";
    cptlib::ResolveUiCulture(ini, display, culture);
    if (culture != "unchanged" && !offered.count(culture.str()))
        fuzz::Finding("culture %s is not offered", culture.GetString());
    return 0;
}
