// Typed access to one ini file by section and key. Every call goes to the file through the
// system's profile functions, so the object holds nothing but the name. The texts written here
// are the settings format of the whole program: ints "%d", bools "1"/"0", doubles "%f".
#pragma once
#include "GFileName.h"
#include "GString.h"

#include "wintypes.h"

class GIniFile
{
  public:
    explicit GIniFile(const GFileName& fileName);
    const GFileName& GetFileName() const { return m_fileName; }
    virtual ~GIniFile();

    // The stored value (at most 4093 characters), or the default when key, section or file is missing.
    GString ReadString(const GString& section, const GString& key, const GString& def) const;
    bool WriteString(const GString& section, const GString& key, const GString& value);

    // Each read passes its default through the text form a write would store and converts the
    // answer, so a missing key and a stored one are treated alike.
    int ReadInt(const GString& section, const GString& key, int def) const;
    bool WriteInt(const GString& section, const GString& key, int value);
    bool ReadBool(const GString& section, const GString& key, bool def) const;
    bool WriteBool(const GString& section, const GString& key, bool value);
    double ReadDouble(const GString& section, const GString& key, double def) const;
    bool WriteDouble(const GString& section, const GString& key, double value);

    // Appends the section's key names in file order; the list is not cleared first.
    void GetKeys(const GString& section, GStringVector& list) const;
    bool DeleteKey(const GString& section, const GString& key);

  private:
    GFileName m_fileName;
};

// Reads a plain string value (of at most 1024 bytes with its terminator) from the registry.
// True only when the key opens, the value exists, fits and is of the plain string type;
// otherwise the out-parameter is left unchanged.
bool ReadRegistryString(HKEY root, const GString& subKey, const GString& valueName, GString& value);
