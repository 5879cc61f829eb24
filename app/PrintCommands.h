// The main window's print commands: one picture printed through the print layout window in its
// single-picture mode, several pictures in a layout, and the files that other starts of the
// program hand over to be printed in a layout ("-p"), gathered in one kept window until the last.
#pragma once
#include "GString.h"

#include <memory>

class TLayoutPrint;
class TMainForm;
class TObject;

class PrintCommands
{
  public:
    explicit PrintCommands(TMainForm& form);
    ~PrintCommands();
    PrintCommands(const PrintCommands&) = delete;
    PrintCommands& operator=(const PrintCommands&) = delete;

    // The active picture in the layout window's single-picture mode; nothing without one.
    void PrintItemClick(TObject* sender);
    // A layout of several pictures, the open ones listed first.
    void LayoutPrintItemClick(TObject* sender);
    // Adds the file to the kept layout window (made by the first request); the last one shows it
    // modally, then the window is destroyed and forgotten.
    void AddFileToLayoutPrint(const GString& path, bool last);
    // The kept window of the hand-over, if one is being filled.
    TLayoutPrint* GetPendingLayout() const { return m_pending.get(); }

  private:
    // False, with the message shown, when the system knows no printer.
    bool CheckPrinter() const;

    TMainForm& m_form;
    std::unique_ptr<TLayoutPrint> m_pending;
};
