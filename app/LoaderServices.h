// The picture-file services of the running program: the loader service on the user's
// "ImportExport.ini", handed to the core, and the codec bridge. Made at start-up, in that order;
// start-up ends when either is not there.
#pragma once
#include <memory>

class Bridge;
class LoaderSrv;

class LoaderServices
{
  public:
    LoaderServices();
    LoaderServices(const LoaderServices&) = delete;
    LoaderServices& operator=(const LoaderServices&) = delete;
    // The core forgets the loader service before it goes.
    ~LoaderServices();

    // Both services were made and the bridge library answered.
    bool IsOk() const { return m_ok; }

  private:
    std::unique_ptr<LoaderSrv> m_loaderSrv;
    std::unique_ptr<Bridge> m_bridge;
    bool m_ok = false;
};
