// One decoded EXIF entry: its tag number, a display name and the display text of its value.
#pragma once
#include "GString.h"

class ExifTag
{
  public:
    ExifTag(unsigned short tag, const GString& name, const GString& value)
        : m_tag(tag), m_name(name), m_value(value)
    {
    }

    unsigned short GetTag() const { return m_tag; }
    const GString& GetName() const { return m_name; }
    const GString& GetValue() const { return m_value; }
    void SetValue(const GString& value) { m_value = value; }

  private:
    unsigned short m_tag;
    GString m_name;
    GString m_value;
};
