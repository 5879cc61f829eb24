// Writing a file without ever losing the one it replaces: the new content goes to a file of its
// own in the target's folder (so the final rename stays on one file system), which takes the
// target's name in one step only once it is complete. That file is named as SaveTemporaries says,
// and preparing one first removes the stale temporaries of killed saves from the folder. A symbolic link
// stays a link: the file it points to is the one replaced. A target that exists but may not be written is
// refused before anything is created.
#pragma once
#include "GString.h"

#include <string>

class FileReplacement
{
  public:
    // Prepares the new file. preferredName, when given, is tried first for it (only when no file
    // of that name exists); otherwise, or when it is taken, a unique temporary beside the target.
    explicit FileReplacement(const GString& target, const std::string& preferredName = std::string());
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // Removes the new file unless it was committed.
    ~FileReplacement();

    // The new file exists and waits for its content.
    bool IsValid() const { return m_fd >= 0 || !m_name.empty(); }
    // The target exists and is read-only (or not a regular file): nothing was created.
    bool IsRefused() const { return m_refused; }
    // Whether the target existed when the replacement was prepared.
    bool TargetExists() const { return m_targetExists; }
    // The path of the new file, and the file the target resolves to.
    const std::string& GetName() const { return m_name; }
    const std::string& GetTarget() const { return m_target; }
    // The open descriptor of the new file (owner access only while it is written); handing it
    // over (to fdopen) makes the caller close it. -1 after ReleaseDescriptor or without file.
    int GetDescriptor() const { return m_fd; }
    int ReleaseDescriptor();
    // Closes the descriptor when it is still held (callers that reopen the file by its name).
    void CloseDescriptor();

    // Whether a replacement of the target would be refused (it exists but may not be written),
    // asked before anything else is done.
    static bool IsRefusedTarget(const GString& target);

    // Puts the complete new file in the target's place: written through to the disk, with the
    // target's permissions (and owner, where allowed) or a new file's, then renamed over it.
    // False, the target untouched and the new file removed, when any step fails.
    bool Commit();

  private:
    std::string m_target;
    std::string m_name;
    int m_fd = -1;
    bool m_refused = false;
    bool m_targetExists = false;
    unsigned m_mode = 0;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
};
