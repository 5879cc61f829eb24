#include "GHtmlHelp.h"

#include "GModule.h"
#include "windows.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace
{

// The page part of a topic: what follows "::/" in a "file::/page" reference, with Windows
// separators made ours.
std::string PageOf(const std::string& topic)
{
    std::string page = topic;
    const size_t mark = page.find("::/");
    if (mark != std::string::npos)
        page = page.substr(mark + 3);
    for (char& c : page)
        if (c == '\\')
            c = '/';
    return page;
}

// Names that climb out of the folder are refused before the file system is asked.
bool IsPlainRelative(const std::string& page)
{
    if (page.empty() || page[0] == '/')
        return false;
    size_t start = 0;
    while (start <= page.size())
    {
        size_t end = page.find('/', start);
        if (end == std::string::npos)
            end = page.size();
        if (page.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string RealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

} // namespace

GFileName GHtmlHelp::GetHelpFolder() const
{
    GFileName file(m_helpFile);
    if (m_helpFile.IsEmpty() || m_helpFile.GetData()[0] != '/')
    {
        GFileName program = GetModulePath(true);
        file = GFileName(program.GetDirectory());
        file.AppendSeparator();
        file += m_helpFile;
    }
    GFileName folder(file.GetDirectory());
    folder.AppendDirectory("help");
    return folder;
}

GFileName GHtmlHelp::ResolveTopic(const GString& topic) const
{
    std::string page = PageOf(topic.GetData());
    if (page.empty())
        page = kDefaultPage;
    if (!IsPlainRelative(page))
        return GFileName();
    const std::string folder = RealPath(GetHelpFolder().GetData());
    if (folder.empty())
        return GFileName();
    // Links are followed first, so one that points out of the folder is caught too.
    const std::string target = RealPath(folder + "/" + page);
    if (target.size() <= folder.size() + 1 || target.compare(0, folder.size() + 1, folder + "/") != 0)
        return GFileName();
    struct stat st;
    if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return GFileName();
    // The shell starts executable files instead of handing them to the opener.
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return GFileName();
    return GFileName(target.c_str());
}

bool GHtmlHelp::ShowTopic(HWND owner, const GString& topic)
{
    const GFileName page = ResolveTopic(topic);
    if (page.IsEmpty())
        return false;
    HINSTANCE started = ShellExecuteA(owner ? owner : GetDesktopWindow(), "open", page.GetData(), nullptr,
                                      nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<intptr_t>(started) > 32;
}
