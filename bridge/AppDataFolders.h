// Where the shared and the per-user data of one module (a program or library given by its full
// path) live: a common folder with the module's common settings file, a user folder with its user
// settings file, and whether the installation keeps data per user. Paths are computed on first
// use and kept; folders are joined with exactly one "/".
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

class AppDataFolders
{
  public:
    // modulePath may be null: no module.
    explicit AppDataFolders(const char* modulePath);
    virtual ~AppDataFolders();
    AppDataFolders(const AppDataFolders&) = delete;
    AppDataFolders& operator=(const AppDataFolders&) = delete;

    // Forgets the computed paths and the mode.
    virtual void Reset();
    virtual bool IsPerUser();
    virtual std::string GetCommonFolder();
    virtual std::string GetCommonPath(const std::string& relative);
    virtual std::string GetCommonIni();
    virtual std::string GetUserFolder();
    virtual std::string GetUserPath(const std::string& relative);
    virtual std::string GetUserIni();

    // The installation value: from the folder the user settings name, else from the install-value
    // file beside the module; -1 when not found.
    int32_t ReadInstallValue();

    // The module's name in data folder paths: its path without ':' and with every separator
    // turned into '_', and a short hash of its folder.
    std::string ModuleName() const;

    // a and b with exactly one "/" between them.
    static std::string Join(const std::string& a, const std::string& b);

  private:
    uint32_t ModeFlags();
    std::string ModuleFolder() const;
    std::string ModuleBaseName() const;
    std::string ComputeCommonFolder() const;
    std::string ComputeUserFolder();
    // Stores value in slot unless another caller got there first; answers what the slot holds.
    std::string Store(std::string& slot, const std::string& value);

    std::mutex m_lock;
    uint32_t m_modeFlags = 0;
    uint32_t m_perUser = 0;
    std::string m_commonFolder;
    std::string m_commonIni;
    std::string m_userFolder;
    std::string m_userIni;
    std::string m_modulePath;
};
