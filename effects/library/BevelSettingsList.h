// The bevel panel's list of named settings: read from the settings file once, rewritten whole
// after every save and deletion. Kept apart from the panel so that its rules hold without one.
#pragma once
#include "BevelRecord.h"
#include "BevelSettingsFile.h"

#include <vector>

class FxHighlight;

class BevelSettingsList
{
  public:
    // Reads the file of the folder.
    explicit BevelSettingsList(const GFileName& folder);

    int GetCount() const { return int(m_records.size()); }
    const BevelRecord& GetRecord(int index) const { return m_records[size_t(index)]; }
    const BevelSettingsFile& GetFile() const { return m_file; }
    // Only the user's own settings may go; false for an index that names no record.
    bool CanDelete(int index) const;
    // Copies the record's parameters into the effect; its name is not the effect's. False for an
    // index that names no record.
    bool Choose(int index, FxHighlight& effect) const;
    // Appends the effect's parameters under the name as the user's own (whatever the chosen entry
    // was, so that the user can delete it again) and rewrites the file; the new record's index.
    int Save(const FxHighlight& effect, const GString& name);
    // Removes the record and rewrites the file; false for an index that names no record.
    bool Delete(int index);

  private:
    bool Names(int index) const { return index >= 0 && index < GetCount(); }

    BevelSettingsFile m_file;
    std::vector<BevelRecord> m_records;
};
