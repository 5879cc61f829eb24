// The browser tests' helpers: shell items of a folder turned into file descriptions, as a file
// list makes them, and the loader service the descriptions read through.
#pragma once
#include "Core.h"
#include "FileDescBase.h"
#include "LoaderSrv.h"
#include "TestEnv.h"
#include "shell/shlobj.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace browsertest
{

inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a command; false (and the output in the test log) when it fails.
inline bool RunOk(const std::string& command)
{
    int status = 0;
    const std::string output = testenv::RunCommand(command + " 2>&1", &status);
    if (status != 0)
        ADD_FAILURE() << command << ":\n" << output;
    return status == 0;
}

// The loader service installed in the Core for one scope.
class ScopedLoaderSrv
{
  public:
    ScopedLoaderSrv()
        : m_srv(std::make_unique<LoaderSrv>(
              GFileName((testenv::MakeScratchDir("ini") + "ImportExport.ini").c_str())))
    {
        Core::SetLoaderSrv(m_srv.get());
    }
    ~ScopedLoaderSrv() { Core::SetLoaderSrv(nullptr); }
    LoaderSrv& Get() { return *m_srv; }

  private:
    std::unique_ptr<LoaderSrv> m_srv;
};

using DescMap = std::map<std::string, std::unique_ptr<FileDescBase>>;

// Every item of the folder (hidden ones too) as the factory makes it, named and read, by name.
inline DescMap ListFolder(const std::string& folder, CreateFileDescFunc create, HDC dc = nullptr)
{
    DescMap descs;
    IShellFolder* desktop = nullptr;
    if (SHGetDesktopFolder(&desktop) != S_OK)
        return descs;
    std::u16string wide(folder.begin(), folder.end()); // the tests' folders are ASCII
    PIDLIST_RELATIVE folderList = nullptr;
    void* bound = nullptr;
    IEnumIDList* items = nullptr;
    if (desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &folderList, nullptr) == S_OK &&
        desktop->BindToObject(folderList, nullptr, IID_IShellFolder, &bound) == S_OK)
    {
        auto* shellFolder = static_cast<IShellFolder*>(bound);
        if (shellFolder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                                     &items) == S_OK)
        {
            PITEMID_CHILD item = nullptr;
            while (items->Next(1, &item, nullptr) == S_OK)
            {
                STRRET name{};
                char text[MAX_PATH * 2] = {};
                if (shellFolder->GetDisplayNameOf(item, SHGDN_NORMAL, &name) == S_OK)
                    StrRetToBufA(&name, item, text, sizeof text);
                std::unique_ptr<FileDescBase> desc(create(dc, folderList, item));
                desc->SetName(text);
                desc->ReadInfo();
                descs[text] = std::move(desc);
                ILFree(item);
            }
            items->Release();
        }
        shellFolder->Release();
    }
    if (folderList)
        ILFree(folderList);
    desktop->Release();
    return descs;
}

} // namespace browsertest
