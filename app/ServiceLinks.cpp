/*
 * Opens the web pages behind the service menu items, and the tutorial video in a separate player.
 * A click handler passes a key; the address comes from the installation's settings, with a
 * built-in default below the maker's address, and is opened only if it passes the web address
 * check. The tutorial video has no default and does nothing when its entry or the player is
 * absent.
 */
#include "ServiceLinks.h"

#include "GFileName.h"
#include "GIniFile.h"
#include "ProgramFolders.h"
#include "SiblingProgram.h"

#include <cctype>
#include <memory>
#include <string_view>

bool IsWebAddress(const GString& text)
{
    const std::string_view value(text.GetData(), text.GetLength());
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    {
        // At least one character must follow the scheme, which also keeps the index
        // value[scheme.size()] below in range.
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
    // The caller owns the opened settings. Without them nothing is opened, not even the default
    // address.
    const std::unique_ptr<GIniFile> install(OpenInstallCfg());
    if (!install)
        return false;
    return OpenWebAddress(install->ReadString("Web", key, defaultAddress));
}

namespace
{

struct ServiceLink
{
    const char* key;
    const char* path; // below the maker's address
};

constexpr ServiceLink kServiceLinks[] = {
    {"ServicesLink", "/services"},
    {"OnlinePrintServiceLink", "/services/prints"},
    {"WebsiteServiceLink", "/services/website"},
    {"BlogServiceLink", "/services/weblog"},
    {"AlbumWebpage", "/services/album"},
    {"CommunityLink", "/community"},
    {"PellorWebpage", "/services/media"},
    {"HalvetWebpage", "/services/desktop"},
    {"OnlineWorkshops", "/workshops"},
};

void OpenService(const char* key)
{
    OpenWebLink(key, DefaultServiceAddress(key));
}

} // namespace

GString DefaultServiceAddress(const char* key)
{
    // Comparing through string_view compares the characters; two const char pointers would compare
    // addresses. An unknown key gives an empty string, which OpenWebAddress refuses.
    for (const ServiceLink& link : kServiceLinks)
        if (std::string_view(link.key) == key)
            return GetVendorUrl() + link.path;
    return GString();
}

void ServicesButtonClick(TMainForm&, TObject*)
{
    OpenService("ServicesLink");
}

void WIKMIClick(TMainForm&, TObject*)
{
    OpenService("OnlinePrintServiceLink");
}

void REBMIClick(TMainForm&, TObject*)
{
    OpenService("WebsiteServiceLink");
}

void TILMIClick(TMainForm&, TObject*)
{
    OpenService("BlogServiceLink");
}

void LUBMIClick(TMainForm&, TObject*)
{
    OpenService("AlbumWebpage");
}

void NVCMIClick(TMainForm&, TObject*)
{
    OpenService("CommunityLink");
}

void JUVMIClick(TMainForm&, TObject*)
{
    OpenService("PellorWebpage");
}

void DEZMIClick(TMainForm&, TObject*)
{
    OpenService("HalvetWebpage");
}

void NorvaneInfoMIClick(TMainForm&, TObject*)
{
    const GString fallback = DefaultServiceAddress("OnlineWorkshops");
    const std::unique_ptr<GIniFile> install(OpenInstallCfg());
    // Unlike OpenWebLink, this still opens the default address when the installation's settings
    // cannot be opened.
    OpenWebAddress(install ? install->ReadString("Web", "OnlineWorkshops", fallback) : fallback);
}

void OnOnlineWorkshopsClick(TMainForm& form, TObject* sender)
{
    NorvaneInfoMIClick(form, sender);
}

void TutorialVideoMIClick(TMainForm&, TObject*)
{
    const std::unique_ptr<GIniFile> install(OpenInstallCfg());
    if (!install)
        return;
    const GString video = install->ReadString("Web", "TutorialVideo_1", "");
    if (video.IsEmpty())
        return;
    const GFileName player = GetScreenVideoPlayerFile();
    if (player.IsEmpty())
        return;
    // The player's switches first, then the video as one argument of its own.
    player.Execute(QuoteArguments({"/M", "/S", "/T", video}), false);
}
