// One plain parameter of a built-in effect as the effect's table declares it, once: the key it is
// stored under, the member that holds it, its range, default and neutral value, the label it has
// in the descriptor table and the kind of control its panel shows. The effect base saves, loads,
// resets, describes and tests for neutral from the table; the panel base wires controls by key.
//
// A table is a constant array in the effect's file:
//
//     const EffectParam kParams[] = {
//         EffectParam::Int<&FxAddNoise::Amount>("Amount", 0, 100, 50).Label(kStrengthId),
//         EffectParam::Int<&FxAddNoise::Density>("Density", 0, 100, 80).Neutral(0).Label(kDensityId),
//         EffectParam::Bool<&FxAddNoise::Color>("Color", true).Label(kColoredNoiseId),
//     };
//
// The entries with a label make the descriptor table, in table order.
#pragma once
#include <cstdint>
#include <type_traits>

class InternEffect;

// How an effect's panel shows a parameter.
enum class ParamControl : uint8_t
{
    kNone,
    // A track bar, with its numeric edit where the panel has one, or the edit alone.
    kBar,
    kCheckBox,
    // A check box that is checked while the switch is off.
    kCheckBoxOff,
    kRadioGroup,
    kComboBox,
    kColorButton,
};

class EffectParam
{
  public:
    enum Kind : uint8_t
    {
        // Stored as "Int"; a stored value is kept within the range.
        kInt,
        // Stored as "Bool".
        kBool,
        // Stored as "Float"; a stored value is kept within the range, not a number counting as the
        // minimum.
        kFloat,
        // Stored as "Int": 0x00RRGGBB; of a stored value only the low 24 bits count.
        kColor,
    };

    // An int member (or an unsigned one holding a number) within [minimum, maximum].
    template <auto Member>
    static constexpr EffectParam Int(const char* key, int minimum, int maximum, int value)
    {
        return EffectParam(key, kInt, &Get<Member>, &Set<Member>, minimum, maximum, value,
                           ParamControl::kBar);
    }
    // Element `Index` of an int array member.
    template <auto Member, int Index>
    static constexpr EffectParam IntAt(const char* key, int minimum, int maximum, int value)
    {
        return EffectParam(key, kInt, &GetAt<Member, Index>, &SetAt<Member, Index>, minimum, maximum, value,
                           ParamControl::kBar);
    }
    template <auto Member> static constexpr EffectParam Bool(const char* key, bool value)
    {
        return EffectParam(key, kBool, &Get<Member>, &Set<Member>, 0, 1, value ? 1 : 0,
                           ParamControl::kCheckBox);
    }
    template <auto Member>
    static constexpr EffectParam Float(const char* key, float minimum, float maximum, float value)
    {
        return EffectParam(key, kFloat, &Get<Member>, &Set<Member>, minimum, maximum, value,
                           ParamControl::kBar);
    }
    // A colour in an int or unsigned member.
    template <auto Member> static constexpr EffectParam Color(const char* key, uint32_t value)
    {
        return EffectParam(key, kColor, &Get<Member>, &Set<Member>, 0, 0xFFFFFF, value,
                           ParamControl::kColorButton);
    }

    // The value at which the parameter changes nothing; an effect is neutral when every parameter
    // that has one is at it.
    constexpr EffectParam Neutral(double value) const
    {
        EffectParam p = *this;
        p.m_hasNeutral = true;
        p.m_neutral = value;
        return p;
    }
    // In the descriptor table, under the text of the string id, with the parameter's range and
    // default unless Described gives others.
    constexpr EffectParam Label(int stringId) const
    {
        EffectParam p = *this;
        p.m_labelId = stringId;
        return p;
    }
    // The same under a label of several lines, which the string table keeps on one line with "\n"
    // (backslash, n) between them.
    constexpr EffectParam LabelOfLines(int stringId) const
    {
        EffectParam p = Label(stringId);
        p.m_labelLines = true;
        return p;
    }
    // A descriptor entry of another range or default than the parameter's own; a taken value is
    // divided by the scale and then kept within the parameter's range.
    constexpr EffectParam Described(int minimum, int maximum, int value, int scale = 1) const
    {
        EffectParam p = *this;
        p.m_describedOwn = true;
        p.m_describedMin = minimum;
        p.m_describedMax = maximum;
        p.m_describedValue = value;
        p.m_scale = scale;
        return p;
    }
    // A switch in the descriptor table though the member holds a number (0 or 1).
    constexpr EffectParam DescribedAsSwitch() const
    {
        EffectParam p = *this;
        p.m_describedSwitch = true;
        return p;
    }
    // Back to the default whenever neutral parameters are set, though it has no neutral value.
    constexpr EffectParam ResetWhenNeutral() const
    {
        EffectParam p = *this;
        p.m_resetWhenNeutral = true;
        return p;
    }
    // Back to the default whenever descriptor values are taken, having no entry of its own there.
    constexpr EffectParam ResetWhenDescribed() const
    {
        EffectParam p = *this;
        p.m_resetWhenDescribed = true;
        return p;
    }
    constexpr EffectParam Shown(ParamControl control) const
    {
        EffectParam p = *this;
        p.m_control = control;
        return p;
    }

    const char* GetKey() const { return m_key; }
    Kind GetKind() const { return m_kind; }
    ParamControl GetControl() const { return m_control; }
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    double GetDefault() const { return m_default; }
    bool HasNeutral() const { return m_hasNeutral; }
    double GetNeutral() const { return m_neutral; }
    bool IsDescribed() const { return m_labelId != 0; }
    int GetLabelId() const { return m_labelId; }
    bool IsLabelOfLines() const { return m_labelLines; }
    bool IsResetWhenDescribed() const { return m_resetWhenDescribed; }
    bool IsResetWhenNeutral() const { return m_resetWhenNeutral; }

    // The member's value (a switch 0 or 1) and setting it; a value is converted to the member's
    // type as it is.
    double Get(const InternEffect& effect) const { return m_get(effect); }
    void Set(InternEffect& effect, double value) const { m_set(effect, value); }

    // The descriptor entry's range, default, kind and scale.
    int GetDescribedMin() const { return m_describedOwn ? m_describedMin : int(m_minimum); }
    int GetDescribedMax() const { return m_describedOwn ? m_describedMax : int(m_maximum); }
    int GetDescribedValue() const { return m_describedOwn ? m_describedValue : int(m_default); }
    bool IsDescribedAsSwitch() const { return m_kind == kBool || m_describedSwitch; }
    int GetScale() const { return m_scale; }

  private:
    using Getter = double (*)(const InternEffect&);
    using Setter = void (*)(InternEffect&, double);

    constexpr EffectParam(const char* key, Kind kind, Getter get, Setter set, double minimum, double maximum,
                          double value, ParamControl control)
        : m_key(key), m_kind(kind), m_control(control), m_get(get), m_set(set), m_minimum(minimum),
          m_maximum(maximum), m_default(value)
    {
    }

    template <class> struct MemberOf;
    template <class E, class T> struct MemberOf<T E::*>
    {
        using Effect = E;
        using Type = T;
    };

    template <class T> static void Assign(T& member, double value)
    {
        if constexpr (std::is_same_v<T, bool>)
            member = value != 0;
        else if constexpr (std::is_floating_point_v<T>)
            member = T(value);
        else
            // Through 64 bits, so that an unsigned colour with its top bit set keeps its bits.
            member = T(int64_t(value));
    }

    template <auto Member> static double Get(const InternEffect& effect)
    {
        using M = MemberOf<decltype(Member)>;
        return double(static_cast<const typename M::Effect&>(effect).*Member);
    }
    template <auto Member> static void Set(InternEffect& effect, double value)
    {
        using M = MemberOf<decltype(Member)>;
        Assign(static_cast<typename M::Effect&>(effect).*Member, value);
    }
    template <auto Member, int Index> static double GetAt(const InternEffect& effect)
    {
        using M = MemberOf<decltype(Member)>;
        return double((static_cast<const typename M::Effect&>(effect).*Member)[Index]);
    }
    template <auto Member, int Index> static void SetAt(InternEffect& effect, double value)
    {
        using M = MemberOf<decltype(Member)>;
        Assign((static_cast<typename M::Effect&>(effect).*Member)[Index], value);
    }

    const char* m_key;
    Kind m_kind;
    ParamControl m_control;
    Getter m_get;
    Setter m_set;
    double m_minimum;
    double m_maximum;
    double m_default;
    bool m_hasNeutral = false;
    double m_neutral = 0;
    int m_labelId = 0;
    bool m_labelLines = false;
    bool m_describedOwn = false;
    int m_describedMin = 0;
    int m_describedMax = 0;
    int m_describedValue = 0;
    bool m_describedSwitch = false;
    int m_scale = 1;
    bool m_resetWhenDescribed = false;
    bool m_resetWhenNeutral = false;
};
