// The program's help: HTML pages in the folder "help" beside the help file, opened with the
// desktop's opener (the program BROVISTA_OPENER names, else xdg-open). A topic is a page name
// inside that folder, or a reference "file::/page" to one; nothing outside the folder is opened.
#pragma once
#include "GFileName.h"
#include "GString.h"

#include "wintypes.h"

class GHtmlHelp
{
  public:
    // The page shown for an empty topic.
    static constexpr const char* kDefaultPage = "index.htm";

    GHtmlHelp() = default;
    GHtmlHelp(const GHtmlHelp&) = delete;
    GHtmlHelp& operator=(const GHtmlHelp&) = delete;

    // A relative help file lies in the program's folder.
    void SetHelpFile(const GString& path) { m_helpFile = path; }
    const GString& GetHelpFile() const { return m_helpFile; }
    // The folder of the pages, with a trailing separator.
    GFileName GetHelpFolder() const;

    // The existing page a topic names inside the help folder, resolved through any links; empty
    // for a topic that leads out of the folder, to no regular file, or to one the shell would
    // start as a program.
    GFileName ResolveTopic(const GString& topic) const;

    // Opens the topic's page (the default page for an empty topic) with the desktop's opener;
    // true when the opener was started. The owner, or the desktop, is the opener's parent.
    bool ShowTopic(HWND owner, const GString& topic);

  private:
    GString m_helpFile;
};
