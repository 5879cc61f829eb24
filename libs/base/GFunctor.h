// Callbacks that bind an owner and one of its member functions. Holders own the functors they are
// given and delete them.
#pragma once

template <class A> class GFunctorBase1_void
{
  public:
    virtual ~GFunctorBase1_void() = default;
    virtual void Invoke(A) {}
    virtual bool IsEqual(const GFunctorBase1_void& other) const = 0;
};

template <class O, class A> class GFunctor1_void : public GFunctorBase1_void<A>
{
  public:
    typedef void (O::*Method)(A);

    GFunctor1_void(O* owner, Method method) : m_owner(owner), m_method(method) {}

    void Invoke(A a) override { (m_owner->*m_method)(a); }

    // Same owner and same member function. A functor of another instantiation is never equal.
    bool IsEqual(const GFunctorBase1_void<A>& other) const override
    {
        auto* o = dynamic_cast<const GFunctor1_void*>(&other);
        return o && o->m_owner == m_owner && o->m_method == m_method;
    }

    O* GetOwner() const { return m_owner; }

  private:
    O* m_owner;
    Method m_method;
};

template <class A, class B> class GFunctorBase2_void
{
  public:
    virtual ~GFunctorBase2_void() = default;
    virtual void Invoke(A, B) {}
};

template <class O, class A, class B> class GFunctor2_void : public GFunctorBase2_void<A, B>
{
  public:
    typedef void (O::*Method)(A, B);

    GFunctor2_void(O* owner, Method method) : m_owner(owner), m_method(method) {}

    void Invoke(A a, B b) override { (m_owner->*m_method)(a, b); }

  private:
    O* m_owner;
    Method m_method;
};
