// The bevel settings file "bevel1.dat" of the effect user folder: a magic, a count and the records
// in list order. It comes from disk: a foreign, short or lying file gives the records that are
// complete and nothing more. The bytes of records that are not shown (beyond the bound, or a last
// one cut short) are kept and written back as they were.
#pragma once
#include "BevelRecord.h"
#include "GFileName.h"

#include <vector>

class BevelSettingsFile
{
  public:
    static constexpr unsigned char kMagic[4] = {'B', 'E', 'V', '1'};
    // A bound on what a count may make us read: this many records shown, and as many kept.
    static constexpr int kMaxRecords = 10000;

    // The file "bevel1.dat" in the folder.
    explicit BevelSettingsFile(const GFileName& folder);

    const GFileName& GetName() const { return m_name; }

    // The complete records, at most as many as the count says; none for a missing or foreign file.
    // The records beyond the bound and a last record cut short are kept, as they are, for Write.
    std::vector<BevelRecord> Read();
    // Replaces the file with the records, then the ones the last Read kept, unchanged, creating the
    // folder when needed. The new content goes to a file beside, which takes the file's name only
    // once complete: a write that fails part-way leaves the file as it was. False when it cannot be
    // written whole, and when the last Read met more than it could keep (the file is then not
    // replaced).
    bool Write(const std::vector<BevelRecord>& records) const;
    // What the last Read kept: whole records as stored (with their padding), then the bytes of a
    // last record cut short.
    const std::vector<unsigned char>& GetKeptRecords() const { return m_keptRecords; }
    const std::vector<unsigned char>& GetKeptTail() const { return m_keptTail; }

  private:
    GFileName m_name;
    std::vector<unsigned char> m_keptRecords;
    std::vector<unsigned char> m_keptTail;
    // False when the file held more than Read could keep.
    bool m_keptAll = true;
};
