// The files a save writes before they take the target's place, and the clean-up of those that a
// save killed part-way left behind. A temporary is a hidden file beside the target named
//     .<target's name>.brovista-save-<process id>-<6 letters or digits>
// (the target's name shortened when the whole would be too long for a file name). Only files of
// exactly that form, regular, not linked elsewhere and owned by this user, are ever removed, and
// only when no save can still be writing them: untouched for IdleSeconds with their process gone,
// or untouched for AbandonedSeconds whatever became of it (process ids are reused).
#pragma once
#include <ctime>
#include <string>

class SaveTemporaries
{
  public:
    static constexpr time_t IdleSeconds = 10 * 60;
    static constexpr time_t AbandonedSeconds = 24 * 60 * 60;

    // The template for mkostemp of a new temporary beside target, made by this process.
    static std::string Template(const std::string& target);
    // Whether a file name (without folder) has the form of a temporary; its process id then.
    static bool IsTemporaryName(const std::string& name, long* processId = nullptr);
    // Removes the stale temporaries in folder (see above); the number removed.
    static int RemoveStale(const std::string& folder);
};
