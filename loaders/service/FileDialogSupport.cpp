/*
 * Turns a filter text into its zero-separated form and steps through that form to one entry's
 * pattern. A further function, independent of these two, clears a pending mouse message.
 */
#include "FileDialogSupport.h"

#include "windows.h"

namespace filedlg
{

std::vector<char> ConvertFilter(const GString& text)
{
    std::vector<char> out;
    if (text.IsEmpty())
        return out;
    out.assign(text.GetData(), text.GetData() + text.GetLength());
    for (char& c : out)
        if (c == '|')
            c = '\0';
    out.push_back('\0');
    out.push_back('\0');
    return out;
}

GString EntryExtension(const std::vector<char>& converted, int index)
{
    if (index < 1)
        return GString();
    // The pattern of entry n follows the (2n - 1)-th zero; the walk never leaves the filter.
    const std::size_t zeros = 2 * static_cast<std::size_t>(index) - 1;
    // Entry 2 needs three zeros: in "A|*.a|B|*.b" they follow A, *.a and B, which leaves the
    // position on the second pattern.
    std::size_t at = 0, seen = 0;
    while (at < converted.size() && seen < zeros)
        if (converted[at++] == '\0')
            ++seen;
    // The remaining length is tested before the two characters are read, so a filter that ends
    // here is not overrun.
    if (seen < zeros || at + 2 > converted.size() || converted[at] != '*' || converted[at + 1] != '.')
        return GString();
    at += 2;
    GString extension;
    for (int n = 0; n < 3 && at < converted.size() && converted[at] != '\0' && converted[at] != ';'; ++n)
        extension += converted[at++];
    return extension;
}

void DropClosingClick()
{
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, 0x020D, PM_REMOVE);
}

} // namespace filedlg
