#include "ServiceLinks.h"

#include "GFileName.h"
#include "GIniFile.h"
#include "ProgramFolders.h"

#include <cctype>
#include <memory>
#include <string_view>

bool IsWebAddress(const GString& text)
{
    const std::string_view value(text.GetData(), text.GetLength());
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    {
        if (value.size() <= scheme.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(value[i])) == scheme[i];
        // A host must follow: not another slash, nothing blank.
        if (same && value[scheme.size()] != '/' &&
            !std::isspace(static_cast<unsigned char>(value[scheme.size()])))
            return true;
    }
    return false;
}

bool OpenWebAddress(const GString& address)
{
    if (!IsWebAddress(address))
        return false;
    ShellOpen(address);
    return true;
}

bool OpenWebLink(const GString& key, const GString& defaultAddress)
{
    const std::unique_ptr<GIniFile> install(OpenInstallCfg());
    if (!install)
        return false;
    return OpenWebAddress(install->ReadString("Web", key, defaultAddress));
}
