// A loader service for the core's tests: "loading" a mask puts a fixed rectangle into the
// picture's selection, or, when told to fail, spoils part of the selection and reports failure,
// as a read that broke off half-way would. While it lives it is the Core's loader service.
#pragma once
#include "Core.h"
#include "GFileName.h"
#include "GRect.h"
#include "LoaderService.h"
#include "Picture.h"
#include "Selection.h"

#include <string>

class LoaderServiceDouble : public LoaderService
{
  public:
    explicit LoaderServiceDouble(const GRect& mask, bool fail = false) : m_mask(mask), m_fail(fail)
    {
        m_previous = Core::GetLoaderSrv();
        Core::SetLoaderSrv(this);
    }
    ~LoaderServiceDouble() override { Core::SetLoaderSrv(m_previous); }
    LoaderServiceDouble(const LoaderServiceDouble&) = delete;
    LoaderServiceDouble& operator=(const LoaderServiceDouble&) = delete;

    bool LoadMask(const GFileName& fileName, BV::Picture* picture) override
    {
        ++loads;
        lastFile = fileName.GetData();
        Selection* selection = picture->GetSelection();
        selection->Clear();
        selection->FillRect(m_mask, 200);
        selection->UpdateBounds();
        return !m_fail;
    }
    bool SaveMask(const GFileName&, BV::Picture*) override { return false; }
    bool ReadImageInfo(const GFileName&, Thumbnail&, bool, const GPoint&, unsigned char*) override
    {
        return false;
    }
    unsigned char Load(const GFileName&, BV::Picture*& picture, unsigned char, bool, bool,
                       const GParamSet*) override
    {
        picture = nullptr;
        return 3; // not loaded
    }
    unsigned char LoadFromStream(GStream&, GImageFormat, BV::Picture*& picture) override
    {
        picture = nullptr;
        return 3; // not loaded
    }

    int loads = 0;
    std::string lastFile;

  private:
    GRect m_mask;
    bool m_fail;
    LoaderService* m_previous = nullptr;
};
