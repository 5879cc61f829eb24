// The recent-files list. It lives only in the user settings file, [RecentFiles] "File1" (the most
// recent) to "File<count>", an empty value being an empty slot, so that every instance shares it and
// it survives a crash: every change is written at once. Paths are compared exactly.
#pragma once
#include "GString.h"

#include <utility>
#include <vector>

class GIniFile;

class RecentFiles
{
  public:
    // The range the preferences offer for the list's length.
    static constexpr int kMaxCount = 30;
    static constexpr int kDefaultCount = 10;
    static int ClampCount(int count);

    // The list of the open settings file with count slots (clamped to 0 .. kMaxCount).
    RecentFiles(GIniFile& ini, int count);

    int GetCount() const { return m_count; }

    // Puts the path at the top. The path's old entry, or the oldest entry when it was not in the
    // list, drops out; the entries above it move down one place. False when nothing changed: the
    // path is already at the top, or the list has no slots.
    bool Add(const GString& path);
    // Takes the path's first entry out; the entries below it move up and the last slot becomes
    // empty. False when the path is not in the list.
    bool Remove(const GString& path);
    // The filled slots, by number from 1 up.
    std::vector<std::pair<int, GString>> GetEntries() const;

    // The new length clamped; when it is lower than the old one the slots beyond it are deleted.
    static int ChangeCount(GIniFile& ini, int newCount, int oldCount);

    // "&<number> <path>", every "&" of the path doubled so that the number alone is the accelerator.
    static GString MenuCaption(int number, const GString& path);
    // The path of such a caption: what follows the first space, with "&&" back to "&".
    static GString PathOfCaption(const GString& caption);

  private:
    GString Read(int number) const;
    void Write(int number, const GString& path);
    // The first slot holding the path; 0 when none does.
    int Find(const GString& path) const;

    GIniFile& m_ini;
    int m_count;
};
