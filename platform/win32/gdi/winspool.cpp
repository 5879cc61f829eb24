/*
 * Answers printer queries by turning the platform's printer list into the packed buffers Windows
 * callers expect. EnumPrintersA works in two passes over one snapshot of the list: the first
 * collects each record's texts and adds up the size, the second writes the records and their texts
 * once the buffer is known to be large enough. A caller can therefore ask for the size first and
 * call again with a buffer.
 */
#include "winspool.h"

#include "error.h"
#include "printers.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

struct Texts
{
    std::vector<std::string> texts;
    // Counts a terminating zero for each text, matching what put copies later; the two must stay
    // in step, as put does no bounds check of its own.
    size_t Size() const
    {
        size_t n = 0;
        for (const std::string& t : texts)
            n += t.size() + 1;
        return n;
    }
};

} // namespace

BOOL EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned)
{
    (void)Name;
    if (!pcbNeeded || !pcReturned || (Level != 1 && Level != 4))
    {
        // An unsupported level takes precedence over a null count pointer when both are wrong.
        SetLastError(Level != 1 && Level != 4 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<win32::PrinterInfo> printers = win32::ListPrinters();
    if (Flags & PRINTER_ENUM_DEFAULT)
        std::erase_if(printers, [](const win32::PrinterInfo& p) { return !p.isDefault; });
    const size_t record = Level == 1 ? sizeof(PRINTER_INFO_1A) : sizeof(PRINTER_INFO_4A);
    // The texts of each record: level 1 description, name, comment; level 4 name.
    std::vector<Texts> texts;
    // With 24-byte level 4 records, printers "Lab" and "Office" need 2 * 24 + 4 + 7 = 59 bytes.
    size_t needed = record * printers.size();
    for (const win32::PrinterInfo& p : printers)
    {
        Texts t;
        if (Level == 1)
            t.texts = {p.name + "," + p.model + "," + p.location, p.name, p.comment};
        else
            t.texts = {p.name};
        needed += t.Size();
        texts.push_back(std::move(t));
    }
    *pcbNeeded = static_cast<DWORD>(needed);
    *pcReturned = 0;
    // The size is already stored, so a failed call still tells it. An empty list needs 0 bytes and
    // succeeds even with a null buffer.
    if (needed > cbBuf || (!pPrinterEnum && needed > 0))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Texts start right behind the last record; put moves this pointer on and returns where the
    // copy begins, which becomes the record's pointer into the caller's buffer.
    char* strings = reinterpret_cast<char*>(pPrinterEnum) + record * printers.size();
    const auto put = [&strings](const std::string& s)
    {
        char* at = strings;
        std::memcpy(at, s.c_str(), s.size() + 1);
        strings += s.size() + 1;
        return at;
    };
    for (size_t i = 0; i < printers.size(); ++i)
    {
        const std::vector<std::string>& t = texts[i].texts;
        if (Level == 1)
        {
            PRINTER_INFO_1A info{};
            info.Flags = 0;
            info.pDescription = put(t[0]);
            info.pName = put(t[1]);
            info.pComment = put(t[2]);
            // The record is built locally and copied bytewise because the caller's byte buffer
            // need not be aligned for it.
            std::memcpy(pPrinterEnum + i * record, &info, sizeof info);
        }
        else
        {
            PRINTER_INFO_4A info{};
            info.pPrinterName = put(t[0]);
            info.pServerName = nullptr;
            info.Attributes =
                PRINTER_ATTRIBUTE_LOCAL | (printers[i].isDefault ? PRINTER_ATTRIBUTE_DEFAULT : 0);
            std::memcpy(pPrinterEnum + i * record, &info, sizeof info);
        }
    }
    *pcReturned = static_cast<DWORD>(printers.size());
    return TRUE;
}

BOOL GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer)
{
    if (!pcchBuffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string name = win32::DefaultPrinter().name;
    // The length includes the terminator: "Lab" needs 4, so a buffer of 3 fails and gets 4 back.
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!pszBuffer || *pcchBuffer < needed)
    {
        *pcchBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(pszBuffer, name.c_str(), needed);
    *pcchBuffer = needed;
    return TRUE;
}
