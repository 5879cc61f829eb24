#include "printers.h"

#include "printlibs.h"

#include <cstdlib>
#include <string>

namespace win32
{

const char* const kPdfPrinterName = "PDF";

namespace
{

std::string Option(const CupsCalls& cups, const cups_dest_t& d, const char* name)
{
    const char* v = cups.getOption(name, d.num_options, d.options);
    return v ? v : "";
}

// The paper a queue starts with, from its "media" default in any of the names CUPS uses.
PageSettings QueueDefaults(const CupsCalls& cups, const cups_dest_t& d)
{
    PageSettings s;
    const std::string media = Option(cups, d, "media");
    if (media.empty())
        return s;
    pwg_media_t* m = cups.mediaForPWG(media.c_str());
    if (!m)
        m = cups.mediaForPPD(media.c_str());
    if (!m)
        m = cups.mediaForLegacy(media.c_str());
    if (!m)
        return s;
    // CUPS measures in hundredths of a millimetre.
    if (const std::optional<PaperSize> p = PaperMatching(m->width / 10, m->length / 10))
    {
        s.paper = p->code;
        s.width = p->width;
        s.height = p->height;
    }
    return s;
}

PrinterInfo FilePrinter()
{
    PrinterInfo p;
    p.name = kPdfPrinterName;
    p.isFile = true;
    p.model = "PDF file";
    p.comment = "Writes a PDF file to the documents folder";
    return p;
}

} // namespace

std::vector<PrinterInfo> PrintersFrom(const cups_dest_t* dests, int count)
{
    std::vector<PrinterInfo> list;
    int defaultIndex = -1;
    // Queues come only from CUPS, whose library reads their options.
    const CupsCalls* cups = count > 0 && dests ? Cups() : nullptr;
    for (int i = 0; cups && i < count; ++i)
    {
        const cups_dest_t& d = dests[i];
        // Instances share their queue's name; the queue itself is listed once. A queue named as
        // the file printer would be ambiguous in DEVNAMES and is left out.
        if (d.instance || !d.name || std::string(d.name) == kPdfPrinterName)
            continue;
        PrinterInfo p;
        p.name = d.name;
        p.location = Option(*cups, d, "printer-location");
        p.model = Option(*cups, d, "printer-make-and-model");
        p.comment = Option(*cups, d, "printer-info");
        p.defaults = QueueDefaults(*cups, d);
        if (d.is_default && defaultIndex < 0)
            defaultIndex = static_cast<int>(list.size());
        list.push_back(std::move(p));
    }
    list.push_back(FilePrinter());
    if (defaultIndex < 0)
        defaultIndex = 0; // the first queue, or the file printer when there is none
    list[static_cast<size_t>(defaultIndex)].isDefault = true;
    return list;
}

std::vector<PrinterInfo> ListPrinters()
{
    // Without CUPS's library there are no queues; the file printer is always there.
    const CupsCalls* cups = Cups();
    if (!cups)
        return PrintersFrom(nullptr, 0);
    cups_dest_t* dests = nullptr;
    const int count = cups->getDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<PrinterInfo> list = PrintersFrom(dests, count);
    cups->freeDests(count, dests);
    return list;
}

std::optional<PrinterInfo> FindPrinter(const std::string& name)
{
    for (PrinterInfo& p : ListPrinters())
        if (p.name == name)
            return std::move(p);
    return std::nullopt;
}

PrinterInfo DefaultPrinter()
{
    for (PrinterInfo& p : ListPrinters())
        if (p.isDefault)
            return std::move(p);
    return FilePrinter();
}

int SubmitToCups(const std::string& queue, const std::string& pdfPath, const std::string& title, int copies)
{
    const CupsCalls* cups = Cups();
    if (!cups)
        return 0;
    cups_option_t* options = nullptr;
    int n = 0;
    if (copies > 1)
        n = cups->addOption("copies", std::to_string(copies).c_str(), n, &options);
    const int job =
        cups->printFile2(CUPS_HTTP_DEFAULT, queue.c_str(), pdfPath.c_str(), title.c_str(), n, options);
    cups->freeOptions(n, options);
    return job;
}

} // namespace win32
