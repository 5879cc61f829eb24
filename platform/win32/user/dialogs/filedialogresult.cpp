/*
 * Turns the text of the name box into names and writes the chosen ones into the caller's
 * OPENFILENAMEA. SplitNames is independent of the rest; Write builds the complete result in a
 * local string, checks it against the caller's buffer size, and fills the offsets and title only
 * once it fits. For a single path Offsets supplies the positions, and the title is cut from the
 * path with them.
 */
#include "filedialogresult.h"

#include <algorithm>
#include <cstring>

namespace win32::dialogs
{

std::vector<std::string> FileDialogResult::SplitNames(std::string_view text)
{
    std::vector<std::string> names;
    // Without a quote the text is one name, inner blanks included: "my file.txt" stays whole and
    // just its outer blanks go.
    if (text.find('"') == std::string_view::npos)
    {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        if (!text.empty())
            names.emplace_back(text);
        return names;
    }
    std::size_t at = 0;
    while (at < text.size())
    {
        if (text[at] == ' ')
        {
            ++at;
            continue;
        }
        if (text[at] == '"')
        {
            const std::size_t close = text.find('"', at + 1);
            const std::string_view name = text.substr(
                at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1);
            if (!name.empty())
                names.emplace_back(name);
            if (close == std::string_view::npos)
                break;
            at = close + 1;
        }
        else
        {
            // An unquoted run ends at a blank or a quote, so a "b c" d gives a, b c and d. The
            // current character is neither, so the position moves on.
            const std::size_t end = text.find_first_of(" \"", at);
            names.emplace_back(
                text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
            at = end == std::string_view::npos ? text.size() : end;
        }
    }
    return names;
}

void FileDialogResult::Offsets(std::string_view path, WORD& nameOffset, WORD& extensionOffset)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    std::size_t ext = path.size();
    // A dot before the last slash belongs to a folder and is ignored. "/home/a.jpg" gives name 6
    // and extension 8; "/a.b/c" gives 5 and 6, its length; "/x/a." gives 3 and 0.
    if (dot != std::string_view::npos && dot >= name)
        ext = dot + 1 == path.size() ? 0 : dot + 1;
    nameOffset = static_cast<WORD>(std::min<std::size_t>(name, 0xFFFF));
    extensionOffset = static_cast<WORD>(std::min<std::size_t>(ext, 0xFFFF));
}

DWORD FileDialogResult::Write(OPENFILENAMEA& ofn, const std::string& folder,
                              const std::vector<std::string>& names)
{
    std::string buffer;
    const bool several = names.size() > 1;
    if (several)
    {
        // Folder and names each end in a zero, and one more closes the list: "/p" with "a" and "b"
        // takes 8 bytes.
        buffer = folder;
        buffer.push_back('\0');
        for (const std::string& n : names)
        {
            buffer += n;
            buffer.push_back('\0');
        }
    }
    else
    {
        buffer = names.empty() ? folder : names.front();
        if (ofn.Flags & OFN_ALLOWMULTISELECT)
            buffer.push_back('\0');
    }
    buffer.push_back('\0');
    // The second zero after a single path is optional. "/p/a" needs 5 bytes though the string
    // built has 6, and the copy below drops the last one if the buffer holds just 5.
    const std::size_t needed =
        several || !(ofn.Flags & OFN_ALLOWMULTISELECT) ? buffer.size() : buffer.size() - 1;
    if (!ofn.lpstrFile || ofn.nMaxFile < needed)
    {
        if (ofn.lpstrFile && ofn.nMaxFile >= 2)
        {
            const WORD size = static_cast<WORD>(std::min<std::size_t>(needed, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &size, sizeof size);
        }
        return FNERR_BUFFERTOOSMALL;
    }
    std::memcpy(ofn.lpstrFile, buffer.data(), std::min<std::size_t>(buffer.size(), ofn.nMaxFile));
    if (several)
    {
        // The first name starts right after the folder and its zero, at 3 for "/p".
        ofn.nFileOffset = static_cast<WORD>(std::min<std::size_t>(folder.size() + 1, 0xFFFF));
        ofn.nFileExtension = 0;
    }
    else
        Offsets(names.empty() ? folder : names.front(), ofn.nFileOffset, ofn.nFileExtension);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0)
    {
        const std::string& first = names.empty() ? folder : names.front();
        // Relies on nFileOffset set just above, which is at most the path's length. With several
        // names the first is used whole. A title too long for its buffer is cut without an error.
        const std::string title = several ? first : first.substr(ofn.nFileOffset);
        const std::size_t n = std::min<std::size_t>(title.size(), ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, title.data(), n);
        ofn.lpstrFileTitle[n] = '\0';
    }
    return 0;
}

} // namespace win32::dialogs
