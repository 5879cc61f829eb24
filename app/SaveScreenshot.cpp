/*
 * Gives a screen capture its file name and saves it. The name comes from a scan of the folder for
 * files that begin with the prefix, and the picture takes that name before the loader writes it.
 * Problems end in an error box, with the window raised first.
 */
#include "SaveScreenshot.h"

#include "LoaderSrv.h"
#include "Picture.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "windows.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

constexpr int kScreenshotPrefixId = 50000;

// The decimal number that opens text, -1 when it does not start with a digit; numbers too large
// for an int count as INT_MAX - 1 so that the next one still fits.
int LeadingNumber(const std::string& text)
{
    long long value = -1;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            break;
        // Clamped at each digit, so a long run of digits cannot overflow the sum. "012.png" gives
        // 0, 1, 12 and stops at the dot.
        value = std::min<long long>((value < 0 ? 0 : value) * 10 + (c - '0'), INT_MAX - 1);
    }
    return static_cast<int>(value);
}

void BringToFront(HWND window)
{
    if (window)
        BringWindowToTop(window);
}

} // namespace

GFileName NextScreenshotName(const GFileName& folder, const GString& prefix, const GString& extension)
{
    // Starting at 1 makes 002 the first name in an empty folder. With 004 and 012 present the next
    // is 013; gaps are not filled, and the extension plays no part.
    int highest = 1;
    const std::string prefixText = prefix.GetData();
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.GetData(), error), end; !error && it != end;
         it.increment(error))
    {
        const std::string name = it->path().filename().string();
        // A name shorter than the prefix differs too, so the substr below starts within the name.
        if (name.compare(0, prefixText.size(), prefixText) != 0)
            continue;
        highest = std::max(highest, LeadingNumber(name.substr(prefixText.size())));
    }
    GString number;
    number.Format("%03d", highest + 1);
    GFileName name(folder);
    name.AppendSeparator();
    return GFileName(name + prefix + number + "." + extension);
}

void SaveScreenshot(HWND window, BV::Picture* picture, GImageFormat format, const GFileName& folder,
                    LoaderSrv& loader)
{
    if (!picture)
        return;
    if (!folder.DirExists())
    {
        BringToFront(window);
        ShowErrorBox(LoadRStrGString(50380));
        return;
    }
    const GFileName name =
        NextScreenshotName(folder, LoadRStrGString(kScreenshotPrefixId), loader.GetFirstExtension(format));
    picture->SetFileName(name);
    // Any failure loses the capture, so each one is reported.
    if (loader.Save(name, picture, format, nullptr, true, true) != LoaderSrv::ResultOk)
    {
        BringToFront(window);
        ShowErrorBox(LoadRStrGString(49495));
    }
}
