// The main window's listener of the news centre: the news centre calls back through it to open
// the help of the news items.
#pragma once
#include "GcNFCListener.h"

class GHtmlHelp;
class TWinControl;

class NFCListener : public GcNFCListener
{
  public:
    // The help object and its owner window stay the main window's.
    NFCListener(GHtmlHelp& help, TWinControl* owner) : m_help(help), m_owner(owner) {}

    // Opens the news centre's help topic.
    void OnShowHelp() override;

  private:
    GHtmlHelp& m_help;
    TWinControl* m_owner;
};
