// The bevel settings file "bevel1.dat" of the effect user folder: a magic, a count and the records
// in list order. It comes from disk: a foreign, short or lying file gives the records that are
// complete and nothing more.
#pragma once
#include "BevelRecord.h"
#include "GFileName.h"

#include <vector>

class BevelSettingsFile
{
  public:
    static constexpr unsigned char kMagic[4] = {'B', 'E', 'V', '1'};
    // A bound on what a count may make us read.
    static constexpr int kMaxRecords = 10000;

    // The file "bevel1.dat" in the folder.
    explicit BevelSettingsFile(const GFileName& folder);

    const GFileName& GetName() const { return m_name; }

    // The complete records, at most as many as the count says; none for a missing or foreign file.
    std::vector<BevelRecord> Read() const;
    // Replaces the file, creating the folder when needed; false when it cannot be written whole.
    bool Write(const std::vector<BevelRecord>& records) const;

  private:
    GFileName m_name;
};
