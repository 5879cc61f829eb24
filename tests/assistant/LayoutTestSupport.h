// The print layout tests' helpers: the file printer's device context at a resolution, with the
// documents folder and CUPS pointed away from the user's, and a layout working on it.
#pragma once
#include "PrintLayout.h"
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "devmode.h"
#include "printdc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace layouttest
{

inline DEVMODEA PageMode(short dpi, short paper = DMPAPER_A4)
{
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY | DM_YRESOLUTION;
    dm.dmPaperSize = paper;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPrintQuality = dpi;
    dm.dmYResolution = dpi;
    return dm;
}

class PrinterFixture : public ::testing::Test
{
  protected:
    PrinterFixture()
        : m_docs(testenv::MakeScratchDir("documents")),
          m_cups("CUPS_SERVER", "/nonexistent/brovista/cups.sock"),
          m_docsEnv("XDG_DOCUMENTS_DIR", m_docs.c_str())
    {
    }
    ~PrinterFixture() override
    {
        m_layout.reset();
        if (m_printer)
            DeleteDC(m_printer);
    }
    // A layout on the file printer's page at the resolution.
    PrintLayout& MakeLayout(short dpi, short paper = DMPAPER_A4)
    {
        if (m_printer)
            DeleteDC(m_printer);
        const DEVMODEA dm = PageMode(dpi, paper);
        m_printer = CreateDCA("winspool", "PDF", nullptr, &dm);
        EXPECT_NE(m_printer, nullptr);
        m_layout = std::make_unique<PrintLayout>();
        m_layout->SetPrinterDC(m_printer);
        m_layout->ReadPageSize();
        return *m_layout;
    }

    std::string m_docs; // with a trailing "/"
    testenv::ScopedEnv m_cups;
    testenv::ScopedEnv m_docsEnv;
    HDC m_printer = nullptr;
    std::unique_ptr<PrintLayout> m_layout;
};

} // namespace layouttest
