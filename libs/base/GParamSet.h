// A named set of typed parameters under text keys, owned by the set and kept in key order
// (byte-wise, case-sensitive). Sets are copied into undo actions, merged, compared, and stored in
// ini files as one line per parameter: the type text, a colon and the values ("Int[1]:5").
#pragma once
#include "GMap.h"
#include "GParam.h"
#include "GString.h"
#include "GVector.h"

class GIniFile;

class GParamSet : public GParam
{
  public:
    typedef GPtrOwnerMap<GString, GParam*> ParamMap;

    GParamSet();
    // A deep copy; the name stays empty.
    GParamSet(const GParamSet& other);
    ~GParamSet() override;
    // Replaces the parameters with clones of the other's; the own name is kept.
    GParamSet& operator=(const GParamSet& other);

    unsigned char GetType() const override;
    GString GetTypeText() const override;
    // Same number of parameters, and every key of this set held by the other with an equal
    // parameter. The names are not compared.
    bool IsEqual(const GParam& other) const override;
    bool IsNotEqual(const GParam& other) const override;
    GParam* Clone() const override;
    // A nested set is stored as "ParamSet:" and never read back.
    GString ToText() const override;
    bool FromText(const GString& text, int count) override;

    virtual bool operator==(const GParamSet& other) const;
    virtual bool operator!=(const GParamSet& other) const;

    void Clear();
    GParamSet* NewCopy() const;
    // Clones the other set's parameters into this one, replacing those under the same keys;
    // nothing happens for none.
    void Merge(const GParamSet* other);

    bool HasParam(const GString& key, unsigned char type) const;
    bool HasInt(const GString& key) const;
    bool HasBool(const GString& key) const;

    // Setters return false only when no parameter object could be made. Getters return true,
    // copying the values out, only when the key holds a parameter of their type with exactly the
    // asked number of values; otherwise the out-parameter is left unchanged.
    bool SetUChars(const GString& key, const unsigned char* values, int count);
    bool GetUChars(const GString& key, unsigned char* values, int count) const;

    bool SetInt(const GString& key, int value);
    bool SetInts(const GString& key, const int* values, int count);
    bool GetInt(const GString& key, int& value) const;
    bool GetInts(const GString& key, int* values, int count) const;

    bool SetUInt(const GString& key, unsigned int value);
    bool SetUInts(const GString& key, const unsigned int* values, int count);
    bool GetUInt(const GString& key, unsigned int& value) const;
    bool GetUInts(const GString& key, unsigned int* values, int count) const;

    bool SetFloat(const GString& key, float value);
    bool GetFloat(const GString& key, float& value) const;

    bool SetDoubles(const GString& key, const double* values, int count);
    bool GetDoubles(const GString& key, double* values, int count) const;

    bool SetBool(const GString& key, bool value);
    bool GetBool(const GString& key, bool& value) const;

    bool SetString(const GString& key, const GString& value);
    bool GetString(const GString& key, GString& value) const;

    // One line per parameter in key order; keys of the section the set does not hold stay.
    bool WriteToIni(GIniFile& ini, const GString& section) const;
    // Takes back the Int and Bool lines of the section (an array as its first value); other
    // lines are skipped and parameters missing from the section keep their values.
    bool ReadFromIni(GIniFile& ini, const GString& section);

    const ParamMap& GetParams() const { return m_params; }

    GString name;

  private:
    template <class Kind, class T> bool SetValues(const GString& key, const T* values, int count);
    template <class T> bool GetValues(const GString& key, T* values, int count, unsigned char type) const;

    ParamMap m_params;
};

// Owned parameter sets, such as the presets of an effect.
class GParamSetVector : public GPtrOwnerVector<GParamSet*>
{
  public:
    using GPtrOwnerVector<GParamSet*>::GPtrOwnerVector;
};
