// A parameter holding an owned array of values of one element type. The concrete kinds
// (GParam.h) give the type code, the type name and the text form of one element; the array,
// comparison, cloning and the text form of the whole array are done here once for all of them.
#ifndef BROVISTA_GPARAMVALUE_H
#define BROVISTA_GPARAMVALUE_H
#include "GEx.h"
#include "GParam.h"

#include <cstddef>
#include <memory>
#include <new>

template <class T> class GParamValue : public GParam
{
  public:
    GParamValue() = default;
    GParamValue(const GParamValue&) = delete;
    GParamValue& operator=(const GParamValue&) = delete;
    ~GParamValue() override { delete[] m_values; }

    // The type name, with the count in brackets when there are values: "Int[1]", or "Int".
    GString GetTypeText() const override
    {
        GString text = GetTypeName();
        if (m_count != 0)
        {
            text += "[";
            text += GString(static_cast<unsigned int>(m_count));
            text += "]";
        }
        return text;
    }

    bool IsEqual(const GParam& other) const override
    {
        if (other.GetType() != GetType())
            return false;
        const GParamValue* o = dynamic_cast<const GParamValue*>(&other);
        if (!o || o->m_count != m_count)
            return false;
        for (int i = 0; i < m_count; ++i)
            if (!(m_values[i] == o->m_values[i]))
                return false;
        return true;
    }

    bool IsNotEqual(const GParam& other) const override { return !IsEqual(other); }

    GParam* Clone() const override
    {
        GParamValue* copy = NewEmpty();
        if (!copy)
            throw GExNoMemory();
        try
        {
            copy->SetValues(m_values, m_count);
        }
        catch (...)
        {
            delete copy;
            throw;
        }
        return copy;
    }

    // The values through ValueToText, joined with ";".
    GString ToText() const override
    {
        GString text;
        for (int i = 0; i < m_count; ++i)
        {
            if (i > 0)
                text += ";";
            text += ValueToText(m_values[i]);
        }
        return text;
    }

    // The text must split at ";" into exactly count pieces, else nothing changes. The pieces are
    // parsed in order; the first that fails stops with false, keeping those before it.
    bool FromText(const GString& text, int count) override
    {
        if (count < 0)
            return false;
        GStringVector pieces = text.Split(";");
        if (pieces.size() != static_cast<std::size_t>(count))
            return false;
        Resize(count);
        for (int i = 0; i < count; ++i)
            if (!ValueFromText(m_values[i], pieces[static_cast<std::size_t>(i)]))
                return false;
        return true;
    }

    virtual GString GetTypeName() const = 0;
    // A new parameter of the same concrete kind with no values.
    virtual GParamValue* NewEmpty() const = 0;
    virtual GString ValueToText(const T& value) const = 0;
    virtual bool ValueFromText(T& value, const GString& text) const = 0;

    int GetCount() const { return m_count; }
    const T* GetValues() const { return m_values; }

    // Replaces the values with count copies from values (which may be null only for count 0).
    // The source may be this parameter's own array: a new array is filled before the old is freed.
    void SetValues(const T* values, int count)
    {
        if (count < 0 || (count > 0 && !values))
            count = 0;
        if (count == m_count)
        {
            for (int i = 0; i < count; ++i)
                m_values[i] = values[i];
            return;
        }
        std::unique_ptr<T[]> fresh;
        if (count > 0)
        {
            fresh.reset(new (std::nothrow) T[static_cast<std::size_t>(count)]());
            if (!fresh)
                throw GExNoMemory();
            for (int i = 0; i < count; ++i)
                fresh[i] = values[i];
        }
        delete[] m_values;
        m_values = fresh.release();
        m_count = count;
    }

  private:
    // Reallocates the array when the count changes; the values are then default ones.
    void Resize(int count)
    {
        if (count == m_count)
            return;
        T* fresh = nullptr;
        if (count > 0)
        {
            fresh = new (std::nothrow) T[static_cast<std::size_t>(count)]();
            if (!fresh)
                throw GExNoMemory();
        }
        delete[] m_values;
        m_values = fresh;
        m_count = count;
    }

    T* m_values = nullptr;
    int m_count = 0;
};

#define BROVISTA_GPARAMVALUE_DONE
// Now that the template is complete, the concrete kinds can follow.
#include "GParam.h"
#endif
