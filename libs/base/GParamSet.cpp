/*
 * Keeps a map from text keys to owned parameter objects and copies, compares, reads and stores
 * them. Every copying path ends in Merge, which clones parameter by parameter, so two sets never
 * share an object. The public setters and getters are thin fronts for two templates, SetValues and
 * GetValues, which decide by kind, type code and count. Ini storage writes all kinds but takes
 * back only Int and Bool.
 */
#include "GParamSet.h"

#include "GEx.h"
#include "GIniFile.h"

#include <memory>
#include <new>

GParamSet::GParamSet() = default;

GParamSet::GParamSet(const GParamSet& other) : GParam(other)
{
    Merge(&other);
}

GParamSet::~GParamSet() = default;

GParamSet& GParamSet::operator=(const GParamSet& other)
{
    // Clearing first would destroy the very parameters to be copied when a set is assigned to
    // itself.
    if (this != &other)
    {
        Clear();
        Merge(&other);
    }
    return *this;
}

unsigned char GParamSet::GetType() const
{
    return TypeParamSet;
}

GString GParamSet::GetTypeText() const
{
    return "ParamSet";
}

bool GParamSet::IsEqual(const GParam& other) const
{
    if (other.GetType() != TypeParamSet)
        return false;
    const GParamSet* o = dynamic_cast<const GParamSet*>(&other);
    if (!o || o->m_params.size() != m_params.size())
        return false;
    // With equal sizes, finding each key of this set in the other also proves that the other has
    // no extra key. An entry without an object on either side makes the sets unequal.
    for (const auto& [key, param] : m_params)
    {
        auto it = o->m_params.find(key);
        if (it == o->m_params.end() || !param || !it->second || param->IsNotEqual(*it->second))
            return false;
    }
    return true;
}

bool GParamSet::IsNotEqual(const GParam& other) const
{
    return !IsEqual(other);
}

GParam* GParamSet::Clone() const
{
    return NewCopy();
}

GString GParamSet::ToText() const
{
    return GString("");
}

bool GParamSet::FromText(const GString&, int)
{
    return false;
}

bool GParamSet::operator==(const GParamSet& other) const
{
    return IsEqual(other);
}

bool GParamSet::operator!=(const GParamSet& other) const
{
    return IsNotEqual(other);
}

void GParamSet::Clear()
{
    for (auto& entry : m_params)
        delete entry.second;
    m_params.clear();
}

// Throws when memory runs out and never returns null. The copy's name stays empty, because Merge
// carries over parameters only.
GParamSet* GParamSet::NewCopy() const
{
    GParamSet* copy = new (std::nothrow) GParamSet;
    if (!copy)
        throw GExNoMemory();
    try
    {
        copy->Merge(this);
    }
    catch (...)
    {
        // A copy that is only partly filled is deleted before the error goes on to the caller.
        delete copy;
        throw;
    }
    return copy;
}

void GParamSet::Merge(const GParamSet* other)
{
    if (!other || other == this)
        return;
    for (const auto& [key, param] : other->m_params)
    {
        if (!param)
            continue;
        // Cloned before the old parameter is deleted, so a failed clone leaves that entry as it
        // was. Entries merged earlier in the loop stay merged.
        std::unique_ptr<GParam> clone(param->Clone());
        if (!clone)
            throw GExNoMemory();
        auto it = m_params.find(key);
        if (it != m_params.end())
        {
            delete it->second;
            it->second = clone.release();
        }
        else
        {
            try
            {
                m_params.emplace(key, clone.get());
            }
            catch (const std::bad_alloc&)
            {
                throw GExNoMemory();
            }
            // Ownership passes to the map only once the entry exists; until then the unique_ptr
            // deletes the clone if emplace throws.
            clone.release();
        }
    }
}

// A key held with another type counts as absent. The number of values is not looked at, so HasInt
// can be true where GetInt fails on an array.
bool GParamSet::HasParam(const GString& key, unsigned char type) const
{
    auto it = m_params.find(key);
    return it != m_params.end() && it->second && it->second->GetType() == type;
}

bool GParamSet::HasInt(const GString& key) const
{
    return HasParam(key, TypeInt);
}

bool GParamSet::HasBool(const GString& key) const
{
    return HasParam(key, TypeBool);
}

// Reuses the object under the key when it is of the wanted kind, otherwise puts a new one in its
// place. SetString on a key holding an Int deletes the Int and stores a String.
template <class Kind, class T> bool GParamSet::SetValues(const GString& key, const T* values, int count)
{
    auto it = m_params.find(key);
    Kind* param = nullptr;
    if (it != m_params.end())
    {
        param = dynamic_cast<Kind*>(it->second);
        if (!param)
        {
            // A parameter of another kind under the key gives way.
            delete it->second;
            m_params.erase(it);
        }
    }
    if (param)
    {
        param->SetValues(values, count);
        return true;
    }
    // The nothrow form turns a failed allocation of the object into the result false, while a
    // failure to add the map entry is thrown. A parameter of another kind is gone by then in both
    // cases.
    std::unique_ptr<Kind> fresh(new (std::nothrow) Kind);
    if (!fresh)
        return false;
    fresh->SetValues(values, count);
    try
    {
        m_params.emplace(key, fresh.get());
    }
    catch (const std::bad_alloc&)
    {
        throw GExNoMemory();
    }
    fresh.release();
    return true;
}

// The type code passed in has to belong to T, since both the code and the cast must match.
template <class T>
bool GParamSet::GetValues(const GString& key, T* values, int count, unsigned char type) const
{
    auto it = m_params.find(key);
    if (it == m_params.end() || !it->second || it->second->GetType() != type)
        return false;
    const GParamValue<T>* param = dynamic_cast<const GParamValue<T>*>(it->second);
    // The count must match exactly: three stored ints asked for as one give false. All checks come
    // before the first copy, which keeps the caller's values untouched on failure.
    if (!param || param->GetCount() != count || (count > 0 && !values))
        return false;
    for (int i = 0; i < count; ++i)
        values[i] = param->GetValues()[i];
    return true;
}

bool GParamSet::SetUChars(const GString& key, const unsigned char* values, int count)
{
    return SetValues<GParamUChar>(key, values, count);
}

bool GParamSet::GetUChars(const GString& key, unsigned char* values, int count) const
{
    return GetValues(key, values, count, TypeUChar);
}

// The single-value forms pass the address of their argument as an array of one.
bool GParamSet::SetInt(const GString& key, int value)
{
    return SetValues<GParamInt>(key, &value, 1);
}

bool GParamSet::SetInts(const GString& key, const int* values, int count)
{
    return SetValues<GParamInt>(key, values, count);
}

// Asks for exactly one value, so a key set by SetInts with two values is read only through
// GetInts.
bool GParamSet::GetInt(const GString& key, int& value) const
{
    return GetValues(key, &value, 1, TypeInt);
}

bool GParamSet::GetInts(const GString& key, int* values, int count) const
{
    return GetValues(key, values, count, TypeInt);
}

bool GParamSet::SetUInt(const GString& key, unsigned int value)
{
    return SetValues<GParamUInt>(key, &value, 1);
}

bool GParamSet::SetUInts(const GString& key, const unsigned int* values, int count)
{
    return SetValues<GParamUInt>(key, values, count);
}

bool GParamSet::GetUInt(const GString& key, unsigned int& value) const
{
    return GetValues(key, &value, 1, TypeUInt);
}

bool GParamSet::GetUInts(const GString& key, unsigned int* values, int count) const
{
    return GetValues(key, values, count, TypeUInt);
}

bool GParamSet::SetFloat(const GString& key, float value)
{
    return SetValues<GParamFloat>(key, &value, 1);
}

bool GParamSet::GetFloat(const GString& key, float& value) const
{
    return GetValues(key, &value, 1, TypeFloat);
}

bool GParamSet::SetDoubles(const GString& key, const double* values, int count)
{
    return SetValues<GParamDouble>(key, values, count);
}

bool GParamSet::GetDoubles(const GString& key, double* values, int count) const
{
    return GetValues(key, values, count, TypeDouble);
}

// The kind named here and the type code in GetBool have to stay a pair; the same holds for each
// setter and its getter.
bool GParamSet::SetBool(const GString& key, bool value)
{
    return SetValues<GParamBool>(key, &value, 1);
}

bool GParamSet::GetBool(const GString& key, bool& value) const
{
    return GetValues(key, &value, 1, TypeBool);
}

bool GParamSet::SetString(const GString& key, const GString& value)
{
    return SetValues<GParamString>(key, &value, 1);
}

bool GParamSet::GetString(const GString& key, GString& value) const
{
    return GetValues(key, &value, 1, TypeString);
}

bool GParamSet::WriteToIni(GIniFile& ini, const GString& section) const
{
    // Every write puts a whole new copy of the file in place and waits for the disk: a key that
    // already holds the text (always with its type and colon, so never the empty default) is left
    // as it is, and saving options that did not change writes nothing. Longer texts than a read
    // can return are written.
    constexpr int kComparable = 4000;
    for (const auto& [key, param] : m_params)
        if (param)
        {
            // An int of 5 gives "Int[1]" + ":" + "5"; ReadFromIni splits at that colon.
            const GString text = param->GetTypeText() + ":" + param->ToText();
            if (text.GetLength() < kComparable && ini.ReadString(section, key, "") == text)
                continue;
            ini.WriteString(section, key, text);
        }
    return true;
}

// Lays the stored values over the present ones without clearing first, so defaults set beforehand
// survive for keys the section lacks.
bool GParamSet::ReadFromIni(GIniFile& ini, const GString& section)
{
    GStringVector keys;
    ini.GetKeys(section, keys);
    for (const GString& key : keys)
    {
        GString value = ini.ReadString(section, key, "");
        if (value.IsEmpty())
            continue;
        GStringVector pieces = value.Split(":");
        // A line with a further colon, such as a string value containing one, gives more than two
        // pieces and is skipped.
        if (pieces.size() != 2)
            continue;
        const GString& typeText = pieces[0];
        int number = 0;
        // Compares only the start, so the count in brackets does not matter: "Int[1]:5" leads to
        // SetInt with 5. A "UInt" line starts with "UIn" and does not match.
        if (typeText.Left(3) == "Int")
        {
            pieces[1].ToInt(number);
            SetInt(key, number);
        }
        else if (typeText.Left(4) == "Bool")
        {
            pieces[1].ToInt(number);
            // Any number other than 0 counts as true.
            SetBool(key, number != 0);
        }
    }
    return true;
}
