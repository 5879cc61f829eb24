/*
 * Builds the about box completely in its constructor, at fixed positions, from string resources,
 * the program file's data, the skin and one reading of the memory status. Labels are made through
 * small helpers and belong to the panel, while the button, the links and the logo are made without
 * an owner and held by the dialog's smart pointers. After that the only event handled here is the
 * OK button, which ends the modal run.
 */
#include "TAboutBox.h"

#include "ColorVCL.h"
#include "ExtCtrls.h"
#include "GFormSkin.h"
#include "GMemoryStatus.h"
#include "GModule.h"
#include "GTime.h"
#include "GcButton.h"
#include "GcImage.h"
#include "GcWebLink.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "TBevel.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TWebLink.h"

namespace
{

// The string table writes a line break of a text as the two characters backslash and n.
GString Lines(int id)
{
    return LoadRStrGString(id).Replace("\\n", "\r\n");
}

// Automatic sizing is left as the label has it, so width and height are only a starting size;
// MakeNotice builds on this and switches it off.
TLabel* MakeLabel(TPanel* panel, int left, int top, int width, int height, const GString& text)
{
    auto* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(left, top, width, height);
    label->SetCaption(text.GetData());
    return label;
}

// A notice of fixed size whose lines wrap.
TLabel* MakeNotice(TPanel* panel, int left, int top, int width, int height, const GString& text)
{
    TLabel* label = MakeLabel(panel, left, top, width, height, text);
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    // The caption was set while the label could still size itself, so the bounds are given again
    // now that they will hold.
    label->SetBounds(left, top, width, height);
    return label;
}

void SetHeadingFont(TLabel* label, int height)
{
    TFont* font = label->GetFont();
    font->SetName("Arial Black");
    // A negative height asks for the character height without the font's internal leading. The
    // empty style set below clears bold, italic and underline.
    font->SetHeight(height);
    font->SetColor(clBlack);
    font->SetStyle(TFontStyles());
}

std::unique_ptr<GcWebLink> MakeLink(TPanel* panel, int left, int top, int width, int height,
                                    const GString& caption)
{
    // Made without an owner, so the returned pointer alone decides how long the link lives; the
    // panel is only the window it is shown in.
    auto link = std::make_unique<GcWebLink>(nullptr);
    link->SetParentWindow(panel);
    link->SetBounds(left, top, width, height);
    link->SetCaption(caption);
    // The link's text sizes itself; the link takes its width, as an address may be longer than the
    // room it was given.
    link->SetBounds(left, top, link->GetLinkControl()->GetWidth(), height);
    link->Show();
    return link;
}

} // namespace

TAboutBox::TAboutBox(TComponent* owner) : DialogSkinForm(owner)
{
    SetSize(509, 405);
    PlaceOverMainWindow();
    SetCaption(FormatWithProductTitle(50097, true));

    Panel = new TPanel(this);
    Panel->SetParent(this);
    Panel->SetBounds(4, 4, 493, 333);
    Panel->SetBevelOuter(bvLowered);
    // Keeps the panel from taking over the form's font.
    Panel->SetParentFont(false);
    Panel->SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));

    TitleLabel = MakeLabel(Panel, 15, 16, 193, 28, GetProductTitle(true));
    SetHeadingFont(TitleLabel, -17);

    // The date shown beside the version is the last write time of the program's file, so it
    // changes when that file is written again and not only with the version number.
    GTime written;
    GetModulePath(true).GetLastWriteTime(written);
    VersionLabel =
        MakeLabel(Panel, 16, 40, 55, 18,
                  LoadRStrGString(50139) + " " + GetModuleVersionText(4) + " (" + written.ToText() + ")");
    SetHeadingFont(VersionLabel, -12);

    RightsLabel = MakeLabel(Panel, 16, 64, 83, 13, Lines(49352));

    // The vendor's address comes from the settings file: the link opens it only as a web address.
    WebSiteLink = MakeLink(Panel, 96, 160, 77, 13, GetVendorUrl());
    SupportLink = MakeLink(Panel, 96, 184, 123, 13, kSupportUrl);
    SupportRequestLink = MakeLink(Panel, 46, 218, 173, 13, LoadRStrGString(50400));
    // The two links above show their address as the caption; this one shows a text, so its address
    // has to be set separately.
    SupportRequestLink->SetURL(GString(kSupportServer) + kSupportRequestPage);

    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(218, 344, 65, 25);
    OkButton->SetCaption(LoadRStrGString(49860));
    OkButton->SetOnClick(new GFunctor1_void<TAboutBox, GcButton*>(this, &TAboutBox::OkClick));
    OkButton->Show();

    // Without a skin service or a main skin the logo stays null, and the image is still made. Only
    // its position is fixed: width and height are the image's own.
    GBitmap* logo = nullptr;
    if (SkinSrv* skins = SkinSrv::GetInstance())
        if (GFormSkin* mainSkin = skins->GetMainSkin())
            logo = mainSkin->GetSnippet("Logo");
    Logo = std::make_unique<GcImage>(nullptr, logo);
    Logo->SetParentWindow(Panel);
    Logo->SetBounds(420, 22, Logo->GetWidth(), Logo->GetHeight());
    Logo->Show();

    WebSiteLabel = MakeLabel(Panel, 16, 160, 42, 13, LoadRStrGString(50274) + ":");
    SupportLabel = MakeLabel(Panel, 16, 184, 52, 13, LoadRStrGString(50401) + ":");
    SupportLabel->SetWordWrap(true);

    LegalLabel = MakeNotice(Panel, 16, 100, 209, 39, Lines(49383));
    TrademarkLabel = MakeNotice(Panel, 248, 100, 233, 45, Lines(49163));
    OtherTrademarksLabel = MakeNotice(Panel, 248, 144, 233, 65, Lines(49204));
    LibrariesLabel = MakeNotice(Panel, 248, 208, 232, 52, Lines(50076));

    // The shape draws just the top edge, so this is a line at 288, above the memory labels at 296
    // and 312; the height of 41 does not show.
    Separator = new TBevel(Panel);
    Separator->SetParent(Panel);
    Separator->SetBounds(8, 288, 478, 41);
    Separator->SetShape(bsTopLine);

    // One snapshot: the figures do not follow while the box is open.
    const GMemoryStatus memory;
    const GString freeText = LoadRStrGString(49516);
    PhysicalMemoryLabel =
        MakeLabel(Panel, 16, 296, 72, 13,
                  MemoryLine(LoadRStrGString(49890), memory.GetTotalPhys(), memory.GetAvailPhys(), freeText));
    // The page-file figures count the physical memory too: only the part beyond it is swap.
    const auto beyond = [](std::uint64_t pageFile, std::uint64_t physical)
    { return pageFile > physical ? pageFile - physical : 0; };
    // With a page-file total of 12000 and a physical total of 8000 this counts 4000. Where the
    // physical figure is the larger one beyond gives 0, as the unsigned subtraction would wrap
    // round to a huge number.
    SwapMemoryLabel =
        MakeLabel(Panel, 16, 312, 84, 13,
                  MemoryLine(LoadRStrGString(49256), beyond(memory.GetTotalPageFile(), memory.GetTotalPhys()),
                             beyond(memory.GetAvailPageFile(), memory.GetAvailPhys()), freeText));

    // No label stands without its link.
    if (WebSiteLink->GetCaption().IsEmpty())
        WebSiteLabel->SetCaption("");
}

// The button, the logo and the links go while the panel and the form they were placed in still
// exist, since the base class is destroyed only afterwards. The labels, the panel and the
// separator are plain pointers and are not deleted here.
TAboutBox::~TAboutBox()
{
    OkButton.reset();
    Logo.reset();
    WebSiteLink.reset();
    SupportLink.reset();
    SupportRequestLink.reset();
}

void TAboutBox::OkClick(GcButton*)
{
    // A modal result other than zero is what ends the modal run.
    SetModalResult(1);
}

GString TAboutBox::MemoryLine(const GString& label, std::uint64_t totalBytes, std::uint64_t availableBytes,
                              const GString& freeText)
{
    GString line;
    // The division drops the remainder, so 2047 bytes show as 1 kB. The casts make the arguments
    // match %llu on platforms where the 64-bit type is an unsigned long.
    line.Format("%s: %llu kB, %llu kB %s", label.GetData(),
                static_cast<unsigned long long>(totalBytes / 1024),
                static_cast<unsigned long long>(availableBytes / 1024), freeText.GetData());
    return line;
}
