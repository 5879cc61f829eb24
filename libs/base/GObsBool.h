// An observable flag: listeners are told of every change, in the order they were added.
#pragma once
#include "GFunctor.h"
#include "GVector.h"

class CbObsBoolVector : public GVector<GFunctorBase1_void<bool>*>
{
};

class GObsBool
{
  public:
    GObsBool() = default;
    GObsBool(const GObsBool&) = delete;
    GObsBool& operator=(const GObsBool&) = delete;
    virtual ~GObsBool();

    bool Get() const { return m_value; }
    void Set(bool value);
    GObsBool& operator=(bool value)
    {
        Set(value);
        return *this;
    }
    void Toggle() { Set(!m_value); }
    // The flag owns the functor from now on.
    void AddListener(GFunctorBase1_void<bool>* listener);
    // Takes the listener out of the list and deletes it, also while the listeners are being told;
    // false when the flag does not hold it.
    bool RemoveListener(GFunctorBase1_void<bool>* listener);

  private:
    bool m_value = false;
    CbObsBoolVector m_listeners;
    // While listeners are told, removed ones leave an empty slot, closed up afterwards.
    int m_telling = 0;
};
