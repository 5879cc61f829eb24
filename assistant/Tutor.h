// The task assistant: a panel at the left of the main window that leads the user through common
// jobs. It shows either the category menu (three tabs over the category pages, whose links start
// task pages, and a "Close" footer) or one task page (its title, the page built from its template,
// and "Apply" and "Cancel"). It starts and ends nothing itself: the main window shows it while the
// task-assistant menu session runs, and a task page's session on a picture switches it to its page
// and back to the menu.
#pragma once
#include "GPoint.h"
#include "GString.h"
#include "GcPanel.h"
#include "TutorPages.h"

#include <memory>

class CategoryDlg;
class GcSnapPanel;
class TutorMainWindow;
class TutorMenuFooter;
class TutorMenuHeader;
class TutorPageDlg;
class TutorPageFooter;
class TutorPageHeader;

class Tutor : public GcPanel, public TutorPages
{
  public:
    // The panel's width beside the tools bar: that of its headers and the category panels.
    static constexpr int kWidth = 283;
    static constexpr int kCategoryCount = 7;

    // Builds the menu with its seven category pages; raises ExGcDialogTemplateError when a category
    // template is missing or incomplete. The main window is not owned; without one the commands of
    // the pages and buttons do nothing.
    explicit Tutor(GcComponent* owner, TutorMainWindow* mainWindow = nullptr);
    ~Tutor() override;

    GPoint GetPreferredSize() override;

    // Switches to the category menu (0) or builds the task page 1 to 19 and shows it. The page
    // shown already, an invalid number or a page that cannot be built changes nothing (the last two
    // are reported to the diagnostic hook).
    void ShowPage(int page) override;
    // The caption of the page dialog shown (its template's); empty on the menu.
    GString GetPageCaption() const override;
    // The English title of a page 1 to 19 from the page table; empty for any other number.
    GString GetPageTitle(int page) const override;
    // The picture's size goes to the picture-size or canvas-size page that shows; the size and
    // anchor chosen come from it. Without such a page the size handed over is the one chosen, at
    // the top left.
    void SetPictureSize(const GPoint& size) override;
    GPoint GetChosenSize() const override;
    unsigned char GetChosenAnchor() const override;
    // The painting page takes the effect it steers.
    void SetPageEffect(Effect* effect) override;

    // Chooses the menu group 1 to 3 (its tab goes down) and shows its category pages: 1 the
    // categories 1 to 3, 2 the categories 4 and 5, 3 the categories 6 and 7.
    void SetMenuGroup(unsigned char group);
    unsigned char GetMenuGroup() const { return m_menuGroup; }
    // The page shown, 0 for the menu.
    int GetPage() const { return m_page; }
    TutorPageDlg* GetPageDlg() const { return m_pageDlg.get(); }

    // What the pages and the buttons ask of the main window.
    bool StartPage(int page);
    void RunPageCommand(int command);
    void RunPageParamCommand(int command, int value);
    void ApplyPage();
    void CancelPage();
    void Close();
    TutorMainWindow* GetMainWindow() const { return m_mainWindow; }
    void SetMainWindow(TutorMainWindow* mainWindow) { m_mainWindow = mainWindow; }

    // The parts, for the main window and the tests.
    TutorMenuHeader* GetMenuHeader() const { return m_menuHeader; }
    TutorMenuFooter* GetMenuFooter() const { return m_menuFooter; }
    TutorPageHeader* GetPageHeader() const { return m_pageHeader; }
    TutorPageFooter* GetPageFooter() const { return m_pageFooter; }
    GcPanel* GetCategoryContainer() const { return m_categories; }
    // Category 0 to 6 in table order; none for other indexes.
    GcSnapPanel* GetCategoryPanel(int index) const;
    CategoryDlg* GetCategoryDlg(int index) const;

  private:
    TutorMainWindow* m_mainWindow;
    unsigned char m_menuGroup = 0;
    unsigned char m_page = 0;
    std::unique_ptr<TutorPageDlg> m_pageDlg;
    GcPanel* m_categories = nullptr;
    TutorPageHeader* m_pageHeader = nullptr;
    TutorPageFooter* m_pageFooter = nullptr;
    TutorMenuHeader* m_menuHeader = nullptr;
    TutorMenuFooter* m_menuFooter = nullptr;
    GcSnapPanel* m_categoryPanels[kCategoryCount] = {};
    CategoryDlg* m_categoryDlgs[kCategoryCount] = {};
    GPoint m_pictureSize;
};
