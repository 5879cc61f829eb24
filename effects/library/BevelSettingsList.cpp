/*
 * Keeps the settings in memory and passes the whole list to the file after each change. Indexes
 * are positions in that list, so a deletion moves the later ones down by one.
 */
#include "BevelSettingsList.h"

#include "FxHighlight.h"

#include <cstring>

// The file member is declared before the records, so it is ready when Read is called on it.
BevelSettingsList::BevelSettingsList(const GFileName& folder) : m_file(folder), m_records(m_file.Read()) {}

bool BevelSettingsList::CanDelete(int index) const
{
    return Names(index) && m_records[size_t(index)].Userdefined;
}

bool BevelSettingsList::Choose(int index, FxHighlight& effect) const
{
    if (!Names(index))
        return false;
    m_records[size_t(index)].ToEffect(effect);
    // ToEffect has copied the record's name too, so it is cleared again.
    std::memset(effect.Name, 0, sizeof(effect.Name));
    return true;
}

int BevelSettingsList::Save(const FxHighlight& effect, const GString& name)
{
    BevelRecord record = BevelRecord::FromEffect(effect);
    record.SetName(name);
    record.Userdefined = true;
    m_records.push_back(record);
    // A failed write leaves the entry in the list for this panel; nothing is reported.
    m_file.Write(m_records);
    return GetCount() - 1;
}

bool BevelSettingsList::Delete(int index)
{
    if (!Names(index))
        return false;
    m_records.erase(m_records.begin() + index);
    m_file.Write(m_records);
    return true;
}
