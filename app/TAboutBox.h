// The about box: product title, version and build date, the maker's notices, three web links, the
// skin's logo and the computer's memory, all placed by the constructor.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <cstdint>
#include <memory>

class GcButton;
class GcImage;
class GcWebLink;
class TBevel;
class TLabel;
class TPanel;

class TAboutBox : public DialogSkinForm
{
  public:
    explicit TAboutBox(TComponent* owner);
    ~TAboutBox() override;
    AnsiString ClassName() const override { return "TAboutBox"; }

    void OkClick(GcButton* button);

    // "<label>: <total> kB, <available> kB <free>", sizes in whole kilobytes without grouping.
    static GString MemoryLine(const GString& label, std::uint64_t totalBytes, std::uint64_t availableBytes,
                              const GString& freeText);

    // The maker's support site and the server of its support-request page.
    static constexpr const char* kSupportUrl = "https://support.norvane.com";
    static constexpr const char* kSupportServer = "https://support.norvane.com";
    static constexpr const char* kSupportRequestPage = "/norvane_relaunch/php/page.php?page=request";

    std::unique_ptr<GcButton> OkButton;
    TPanel* Panel = nullptr;
    TLabel* TitleLabel = nullptr;
    TLabel* VersionLabel = nullptr;
    TLabel* RightsLabel = nullptr;
    std::unique_ptr<GcWebLink> WebSiteLink;
    std::unique_ptr<GcWebLink> SupportLink;
    std::unique_ptr<GcWebLink> SupportRequestLink;
    TLabel* WebSiteLabel = nullptr;
    TLabel* SupportLabel = nullptr;
    TLabel* LegalLabel = nullptr;
    TLabel* TrademarkLabel = nullptr;
    TLabel* OtherTrademarksLabel = nullptr;
    TLabel* LibrariesLabel = nullptr;
    TBevel* Separator = nullptr;
    TLabel* PhysicalMemoryLabel = nullptr;
    TLabel* SwapMemoryLabel = nullptr;
    std::unique_ptr<GcImage> Logo;
};
