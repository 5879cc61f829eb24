/*
 * Switches one panel between a menu of category pages and a single task page, and passes what the
 * user asks for on to the main window. The constructor builds the menu once and keeps it, while
 * ShowPage creates a task page when it is needed and destroys it on the way back. Header, footer
 * and centre parts of both views stay children of the panel, and visibility decides which view
 * shows. Size, anchor and effect calls look at the type of the current page and fall back or do
 * nothing when it is another one. Picture changes go through the main window, so without one the
 * commands have no effect.
 */
#include "Tutor.h"

#include "BorderLayout.h"
#include "CanvoriaDlg.h"
#include "CatCreativeEditDlg.h"
#include "CatCreativeEffectDlg.h"
#include "CatEditDetailDlg.h"
#include "CatEditFormatDlg.h"
#include "CatOptColorDlg.h"
#include "CatOptExposureDlg.h"
#include "CatOptExtendedDlg.h"
#include "FlowLayout.h"
#include "GTmpCurDir.h"
#include "GcSnapPanel.h"
#include "PageSizeDlg.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ScalePictureDlg.h"
#include "SkinColors.h"
#include "TutorMainWindow.h"
#include "TutorMenuFooter.h"
#include "TutorMenuHeader.h"
#include "TutorPageDlg.h"
#include "TutorPageFooter.h"
#include "TutorPageHeader.h"
#include "TutorPageTable.h"

namespace
{

constexpr int kCaptionText = 49241;
constexpr uint8_t kNorth = 1, kSouth = 3, kCentre = 4;
const GColor kBarColor(245, 245, 245, 255);
const GColor kCategoryColor(255, 255, 255, 255);

// Gives each category class a function of the same signature, so the table can hold plain
// pointers; a constructor has no address to store.
template <class Category>
CategoryDlg* MakeCategory(GcContainer* parent, const char* templateName, Tutor* tutor)
{
    return new Category(parent, templateName, tutor);
}

// Ties a category's template to the function that builds its dialog and to the menu group that
// shows it. The position in the table is also the index into the panel and dialog arrays, so the
// order matters to callers of GetCategoryPanel and GetCategoryDlg.
struct CategoryEntry
{
    const char* templateName;
    CategoryDlg* (*create)(GcContainer* parent, const char* templateName, Tutor* tutor);
    unsigned char group;
};

const CategoryEntry kCategories[Tutor::kCategoryCount] = {
    {"TUTOR_CAT_1", MakeCategory<CatOptExposureDlg>, 1},
    {"TUTOR_CAT_2", MakeCategory<CatOptColorDlg>, 1},
    {"TUTOR_CAT_3", MakeCategory<CatOptExtendedDlg>, 1},
    {"TUTOR_CAT_4", MakeCategory<CatEditDetailDlg>, 2},
    {"TUTOR_CAT_5", MakeCategory<CatEditFormatDlg>, 2},
    {"TUTOR_CAT_6", MakeCategory<CatCreativeEditDlg>, 3},
    {"TUTOR_CAT_7", MakeCategory<CatCreativeEffectDlg>, 3},
};

// The pictures that the page templates name lie in the program's "media/Tutor" folder.
GFileName TutorMediaFolder()
{
    GFileName folder = GetProgramFolder();
    folder.AppendDirectory("media");
    folder.AppendDirectory("Tutor");
    return folder;
}

} // namespace

Tutor::Tutor(GcComponent* owner, TutorMainWindow* mainWindow)
    : GcPanel(owner, new BorderLayout()), m_mainWindow(mainWindow)
{
    SetBackgroundColor(g_skinColors[kDialogBgColor]);
    SetCaption(LoadRStrGString(kCaptionText));
    // Built without layout; laid out once at the end.
    SetLayoutEnabled(false);

    m_pageHeader = new TutorPageHeader(this);
    m_pageFooter = new TutorPageFooter(this, this);
    m_menuHeader = new TutorMenuHeader(this, this);
    m_menuFooter = new TutorMenuFooter(this, this);
    m_pageHeader->Hide();
    m_pageFooter->Hide();
    for (GcContainer* bar :
         {static_cast<GcContainer*>(m_pageHeader), static_cast<GcContainer*>(m_pageFooter),
          static_cast<GcContainer*>(m_menuHeader), static_cast<GcContainer*>(m_menuFooter)})
        bar->SetBackgroundColor(kBarColor);

    m_categories = new GcPanel(this, new FlowLayout(1, 0, 0, 0, 0));
    m_categories->SetFixedSizeAdaption(false);
    // The categories and a task page share the centre, and the two footers share the south edge.
    // This works because ShowPage makes just one of the two sets visible.
    m_categories->SetLayoutPosition(kCentre);
    m_pageFooter->SetLayoutPosition(kSouth);
    m_menuFooter->SetLayoutPosition(kSouth);
    m_menuHeader->SetLayoutPosition(kNorth);

    // A category template that fails leaves this constructor; what was made goes with the panel.
    for (int i = 0; i < kCategoryCount; ++i)
    {
        m_categoryDlgs[i] = kCategories[i].create(this, kCategories[i].templateName, this);
        m_categoryPanels[i] = new GcSnapPanel(this, m_categoryDlgs[i]);
        m_categoryPanels[i]->Expand();
        m_categoryPanels[i]->SetBackgroundColor(kCategoryColor);
        m_categories->Add(m_categoryPanels[i]);
    }

    for (GcComponent* part :
         {static_cast<GcComponent*>(m_pageHeader), static_cast<GcComponent*>(m_categories),
          static_cast<GcComponent*>(m_pageFooter), static_cast<GcComponent*>(m_menuHeader),
          static_cast<GcComponent*>(m_menuFooter)})
        Add(part);
    m_page = 0;
    // Group 0 belongs to no tab, so the call below gets past the same-group test and leaves just
    // the panels of group 1 visible.
    m_menuGroup = 0;
    SetMenuGroup(1);
    SetLayoutEnabled(true);
}

Tutor::~Tutor()
{
    // The page goes before the parts it was laid out with.
    m_pageDlg.reset();
}

// The width is fixed whatever the content asks for; the height comes from the layout.
GPoint Tutor::GetPreferredSize()
{
    return GPoint(kWidth, GcPanel::GetPreferredSize().y);
}

GcSnapPanel* Tutor::GetCategoryPanel(int index) const
{
    return index >= 0 && index < kCategoryCount ? m_categoryPanels[index] : nullptr;
}

CategoryDlg* Tutor::GetCategoryDlg(int index) const
{
    return index >= 0 && index < kCategoryCount ? m_categoryDlgs[index] : nullptr;
}

// The group is stored before the header is told, so a call back with the same group would end at
// the first test. A number outside 1 to 3 is stored too but leaves the visible panels as they are.
void Tutor::SetMenuGroup(unsigned char group)
{
    if (group == m_menuGroup)
        return;
    m_menuGroup = group;
    m_menuHeader->SetActiveGroup(group);
    m_categories->SetLayoutEnabled(false);
    if (group >= 1 && group <= 3)
        for (int i = 0; i < kCategoryCount; ++i)
            m_categoryPanels[i]->SetVisible(kCategories[i].group == group);
    m_categories->SetLayoutEnabled(true);
}

// A new page is built completely before anything shown is touched. An unknown number or a failed
// build therefore returns with the old page, m_page and the layout state unchanged.
void Tutor::ShowPage(int page)
{
    if (page == m_page)
        return;
    if (page != 0)
    {
        // The template's pictures are named relative to the media folder.
        const GTmpCurDir media(TutorMediaFolder());
        const TutorPageEntry* entry = FindTutorPage(page);
        if (!entry)
        {
            DebugTrace("[Tutor] Invalid tutor page: " + GString(page), __FILE__, __LINE__);
            return;
        }
        std::unique_ptr<TutorPageDlg> dialog;
        try
        {
            // An entry without a create function leaves the pointer empty, just as a throwing
            // constructor does, so both end in the same report below.
            if (entry->create)
                dialog.reset(entry->create(this, entry->templateName, this));
        }
        catch (...)
        {
            dialog.reset();
        }
        if (!dialog)
        {
            DebugTrace(GString("[Tutor] Error while loading tutor page dialog: ") + entry->templateName,
                       __FILE__, __LINE__);
            return;
        }
        dialog->SetLayoutPosition(kCentre);
        // This destroys the task page shown before, if there was one.
        m_pageDlg = std::move(dialog);
    }
    m_page = static_cast<unsigned char>(page);
    // Layout is off while the parts change visibility and the page is added, so no half-switched
    // state is laid out.
    SetLayoutEnabled(false);
    const bool menu = page == 0;
    m_pageHeader->SetVisible(!menu);
    m_pageFooter->SetVisible(!menu);
    m_categories->SetVisible(menu);
    m_menuHeader->SetVisible(menu);
    m_menuFooter->SetVisible(menu);
    if (menu)
        m_pageDlg.reset();
    else
    {
        Add(m_pageDlg.get());
        m_pageHeader->SetCaption(m_pageDlg->GetCaption());
    }
    SetLayoutEnabled(true);
}

GString Tutor::GetPageCaption() const
{
    return m_pageDlg ? m_pageDlg->GetCaption() : GString();
}

GString Tutor::GetPageTitle(int page) const
{
    const TutorPageEntry* entry = FindTutorPage(page);
    return entry ? GString(entry->title) : GString();
}

// The size is kept for GetChosenSize and also given to a size page that is showing. ShowPage does
// not pass it on, so call this after the page is up.
void Tutor::SetPictureSize(const GPoint& size)
{
    m_pictureSize = size;
    if (auto* scale = dynamic_cast<ScalePictureDlg*>(m_pageDlg.get()))
        scale->SetOriginalSize(size);
    else if (auto* canvas = dynamic_cast<PageSizeDlg*>(m_pageDlg.get()))
        canvas->SetOriginalSize(size);
}

GPoint Tutor::GetChosenSize() const
{
    if (auto* scale = dynamic_cast<ScalePictureDlg*>(m_pageDlg.get()))
        return scale->GetNewSize();
    if (auto* canvas = dynamic_cast<PageSizeDlg*>(m_pageDlg.get()))
        return canvas->GetNewSize();
    return m_pictureSize;
}

// Only the canvas-size page offers a placement. A value outside 0 to 8, such as -1, becomes 0.
unsigned char Tutor::GetChosenAnchor() const
{
    const auto* canvas = dynamic_cast<PageSizeDlg*>(m_pageDlg.get());
    const int placement = canvas ? canvas->GetPlacement() : 0;
    // Nothing chosen keeps the picture at the top left.
    return placement >= 0 && placement <= 8 ? static_cast<unsigned char>(placement) : 0;
}

void Tutor::SetPageEffect(Effect* effect)
{
    if (auto* painting = dynamic_cast<CanvoriaDlg*>(m_pageDlg.get()))
        painting->SetEffect(effect);
}

// The range test comes before the narrowing cast: 256 would otherwise turn into 0, which stands
// for the menu. Without a main window the result is false.
bool Tutor::StartPage(int page)
{
    return m_mainWindow && page >= 0 && page <= 0xFF &&
           m_mainWindow->StartTutorPage(static_cast<unsigned char>(page));
}

void Tutor::RunPageCommand(int command)
{
    if (m_mainWindow)
        m_mainWindow->TutorControlCommand(command);
}

void Tutor::RunPageParamCommand(int command, int value)
{
    if (m_mainWindow)
        m_mainWindow->TutorSetEffectParam(command, value);
}

// Apply and Cancel differ only in the commit flag. Neither changes the page here; the panel
// returns to the menu when ShowPage(0) is called.
void Tutor::ApplyPage()
{
    if (m_mainWindow)
        m_mainWindow->PopTutorPages(true);
}

void Tutor::CancelPage()
{
    if (m_mainWindow)
        m_mainWindow->PopTutorPages(false);
}

void Tutor::Close()
{
    if (m_mainWindow)
        m_mainWindow->EndTutorMenuSession();
}
