/*
 * Keeps the list as numbered keys that are read from and written to the settings file directly,
 * with no copy in memory. Adding or removing a path looks up its slot and then shifts the
 * neighbouring entries one key at a time, so the direction of each shift matters. The caption
 * functions turn an entry into menu text and back.
 */
#include "RecentFiles.h"

#include "GIniFile.h"

#include <algorithm>

namespace
{

const char* const kSection = "RecentFiles";

GString KeyOf(int number)
{
    GString key;
    key.Format("File%d", number);
    return key;
}

} // namespace

int RecentFiles::ClampCount(int count)
{
    return std::clamp(count, 0, kMaxCount);
}

RecentFiles::RecentFiles(GIniFile& ini, int count) : m_ini(ini), m_count(ClampCount(count)) {}

GString RecentFiles::Read(int number) const
{
    return m_ini.ReadString(kSection, KeyOf(number), "");
}

void RecentFiles::Write(int number, const GString& path)
{
    m_ini.WriteString(kSection, KeyOf(number), path);
}

int RecentFiles::Find(const GString& path) const
{
    for (int number = 1; number <= m_count; ++number)
        if (Read(number) == path)
            return number;
    return 0;
}

bool RecentFiles::Add(const GString& path)
{
    // A list of no slots takes nothing, not even a first entry.
    if (m_count == 0 || path.IsEmpty())
        return false;
    const int found = Find(path);
    if (found == 1)
        return false;
    // The slot whose content is lost. With 10 slots, a path found in slot 4 moves only 1 to 3
    // down; a new path moves 1 to 9 down and slot 10 drops out.
    const int drop = found > 0 ? found : m_count;
    // Runs from the bottom up, so an entry is copied before its own slot is overwritten.
    for (int number = drop; number > 1; --number)
        Write(number, Read(number - 1));
    Write(1, path);
    return true;
}

bool RecentFiles::Remove(const GString& path)
{
    const int found = path.IsEmpty() ? 0 : Find(path);
    if (found == 0)
        return false;
    // Runs from the top down, the opposite of Add. The last entry then stands twice, which is why
    // slot m_count is emptied afterwards.
    for (int number = found + 1; number <= m_count; ++number)
        Write(number - 1, Read(number));
    Write(m_count, "");
    return true;
}

std::vector<std::pair<int, GString>> RecentFiles::GetEntries() const
{
    std::vector<std::pair<int, GString>> entries;
    for (int number = 1; number <= m_count; ++number)
        if (GString path = Read(number); !path.IsEmpty())
            entries.emplace_back(number, path);
    return entries;
}

int RecentFiles::ChangeCount(GIniFile& ini, int newCount, int oldCount)
{
    const int count = ClampCount(newCount);
    // The old length may come from a hand-edited file: never more keys than the list can have.
    for (int number = count + 1; number <= ClampCount(oldCount); ++number)
        ini.DeleteKey(kSection, KeyOf(number));
    return count;
}

GString RecentFiles::MenuCaption(int number, const GString& path)
{
    GString caption;
    caption.Format("&%d ", number);
    // Number 3 with the path "A&B.png" becomes "&3 A&&B.png".
    return caption + path.Replace("&", "&&");
}

GString RecentFiles::PathOfCaption(const GString& caption)
{
    // The first space is the one behind the number, so spaces inside the path survive.
    const int space = caption.Find(" ");
    return space < 0 ? GString() : caption.Mid(space + 1).Replace("&&", "&");
}
