// What the news centre hands on to the main window.
#pragma once

class GcNFCListener
{
  public:
    virtual ~GcNFCListener() = default;
    // The user asked the news centre for help.
    virtual void OnShowHelp() = 0;
};
