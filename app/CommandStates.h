// Which commands and controls the main window offers: the sessions on the session stack decide,
// and the menus, tool bars, buttons and panels follow their answers.
#pragma once
#include "Effect.h"

#include <bitset>
#include <initializer_list>
#include <utility>

class TMainForm;
class TMenuItem;
class TObject;
class TPicFrame;

class CommandStates
{
  public:
    // Works on the form's menus, tool bars and panels; everything enabled and visible until the
    // first refresh.
    explicit CommandStates(TMainForm& form);
    CommandStates(const CommandStates&) = delete;
    CommandStates& operator=(const CommandStates&) = delete;

    // Re-reads from the session service which commands and controls the sessions allow and applies
    // the answers to the menus, the tool bars, their buttons and the panels. frame: the picture
    // window the refresh is for, none for no window; closing: that window is about to close. Does
    // nothing until the layout is ready.
    void UpdateCommandStates(TPicFrame* frame, bool closing);
    // Runs the ten top-level menus' handlers, File to Help.
    void UpdateMenuStates();
    // The top-level menus' OnClick: each enables its items by their commands as it opens.
    void FileMIClick(TObject* sender);
    void EditMIClick(TObject* sender);
    void PictureMIClick(TObject* sender);
    void LayerMIClick(TObject* sender);
    void SelectionMIClick(TObject* sender);
    void EffectsMIClick(TObject* sender);
    void ViewMIClick(TObject* sender);
    void WindowsMIClick(TObject* sender);
    void TasksMIClick(TObject* sender);
    void HelpMIClick(TObject* sender);
    // Whether the item's command is built (UnbuiltCommands); a submenu is when any of its items is.
    static bool IsMenuItemBuilt(const TMenuItem* item);
    // The states read by the last refresh; everything enabled and visible before the first.
    bool IsCommandButtonEnabled(unsigned char command) const { return m_commandEnabled.test(command); }
    bool IsControlShown(unsigned char control) const { return m_controlVisible.test(control); }
    int GetSessionRefreshCount() const { return m_refreshCount; }

    // The item that holds the menu's items: the menu itself, or its popup once the menu bar took
    // them over.
    TMenuItem* SubItems(TMenuItem* menu) const;

  private:
    // Whether the sessions allow the command; true without a session service.
    static bool IsCommandAllowed(int command);
    // Enables each named menu item by its command.
    void EnableMenuItems(std::initializer_list<std::pair<const char*, int>> items);
    // Checks every item below item, at any depth, that has no items of its own and carries the
    // effect's id in its tag, and unchecks the others.
    static void CheckEffectMenuItems(TMenuItem* item, EffectId effect);
    // Enables the tool bars and buttons by their commands as the last refresh read them.
    void ApplyCommandStates();
    // Shows and hides the members by their control ids as the last refresh read them.
    void ApplyControlVisibility();

    TMainForm& m_form;
    std::bitset<256> m_commandEnabled;
    std::bitset<256> m_controlVisible;
    int m_refreshCount = 0;
};
