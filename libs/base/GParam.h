// Typed parameters: the abstract GParam, and the concrete kinds, each an array of values of one
// element type (GParamValue.h) with its type code and type name. A set of parameters is a
// GParamSet (GParamSet.h), itself a parameter of type code 9.
//
// This header and GParamValue.h include each other: the kinds below need the template, the
// template needs GParam. The guards let either header be included first.
#ifndef BROVISTA_GPARAM_BASE
#define BROVISTA_GPARAM_BASE
#include "GString.h"

class GParam
{
  public:
    // The one-byte type codes.
    static constexpr unsigned char TypeUChar = 2;
    static constexpr unsigned char TypeInt = 3;
    static constexpr unsigned char TypeUInt = 4;
    static constexpr unsigned char TypeFloat = 5;
    static constexpr unsigned char TypeDouble = 6;
    static constexpr unsigned char TypeBool = 7;
    static constexpr unsigned char TypeString = 8;
    static constexpr unsigned char TypeParamSet = 9;

    GParam() = default;
    GParam(const GParam&) = default;
    GParam& operator=(const GParam&) = default;
    virtual ~GParam();

    virtual unsigned char GetType() const = 0;
    // The text written in front of stored values, e.g. "Int[2]".
    virtual GString GetTypeText() const = 0;
    virtual bool IsEqual(const GParam& other) const = 0;
    virtual bool IsNotEqual(const GParam& other) const = 0;
    // A new parameter of the same kind and content; the caller owns it.
    virtual GParam* Clone() const = 0;
    virtual GString GetExtraText() const;
    virtual GString ToText() const = 0;
    // False when the text does not fit the kind or the count.
    virtual bool FromText(const GString& text, int count) = 0;
};
#endif

#include "GParamValue.h"

#if defined(BROVISTA_GPARAMVALUE_DONE) && !defined(BROVISTA_GPARAM_KINDS)
#define BROVISTA_GPARAM_KINDS

class GParamUChar : public GParamValue<unsigned char>
{
  public:
    unsigned char GetType() const override;
    GString GetTypeName() const override;
    GParamValue<unsigned char>* NewEmpty() const override;
    GString ValueToText(const unsigned char& value) const override;
    bool ValueFromText(unsigned char& value, const GString& text) const override;
};

class GParamInt : public GParamValue<int>
{
  public:
    unsigned char GetType() const override;
    GString GetTypeName() const override;
    GParamValue<int>* NewEmpty() const override;
    GString ValueToText(const int& value) const override;
    bool ValueFromText(int& value, const GString& text) const override;
};

class GParamUInt : public GParamValue<unsigned int>
{
  public:
    unsigned char GetType() const override;
    GString GetTypeName() const override;
    GParamValue<unsigned int>* NewEmpty() const override;
    GString ValueToText(const unsigned int& value) const override;
    bool ValueFromText(unsigned int& value, const GString& text) const override;
};

class GParamFloat : public GParamValue<float>
{
  public:
    unsigned char GetType() const override;
    GString GetTypeName() const override;
    GParamValue<float>* NewEmpty() const override;
    GString ValueToText(const float& value) const override;
    bool ValueFromText(float& value, const GString& text) const override;
};

class GParamDouble : public GParamValue<double>
{
  public:
    unsigned char GetType() const override;
    GString GetTypeName() const override;
    GParamValue<double>* NewEmpty() const override;
    GString ValueToText(const double& value) const override;
    bool ValueFromText(double& value, const GString& text) const override;
};

class GParamBool : public GParamValue<bool>
{
  public:
    unsigned char GetType() const override;
    GString GetTypeName() const override;
    GParamValue<bool>* NewEmpty() const override;
    GString ValueToText(const bool& value) const override;
    // True unless the text is exactly "0".
    bool ValueFromText(bool& value, const GString& text) const override;
};

class GParamString : public GParamValue<GString>
{
  public:
    unsigned char GetType() const override;
    GString GetTypeName() const override;
    GParamValue<GString>* NewEmpty() const override;
    GString ValueToText(const GString& value) const override;
    bool ValueFromText(GString& value, const GString& text) const override;
};

#endif
