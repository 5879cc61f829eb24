// A container built from an XML dialog template stored as a named RCDATA resource: it makes the
// component tree under itself, records every named component, and hands the components that the
// derived dialog asks for to its member pointers, each checked against the member's class.
#pragma once
#include "GDlgCompPtrMap.h"
#include "GDlgCompPtrPtrMap.h"
#include "GcContainer.h"

class GcDialog : public GcContainer
{
  public:
    // Raises ExGcDialogTemplateError when the template cannot be read or its tree cannot be built.
    GcDialog(GcComponent* owner, const GString& resourceName);
    ~GcDialog() override;

    bool Accept(void* arg) override { return GcContainer::Accept(arg); }
    bool LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override
    {
        return GcContainer::LoadFromXml(element, names);
    }

    // Reads a template text into this dialog; false when it cannot be parsed, has no Dialog root
    // or its tree cannot be built.
    bool LoadTemplate(const GString& text);
    // Stores each required component into its member, in name order; false at the first name that
    // is missing or names a component of another class than its member's (that member and the
    // later ones stay as they were).
    bool BindComponents();

  protected:
    // Asks for the component of that name, to be stored into `member` by BindComponents.
    template <class T> void RequireComponent(const GString& name, T*& member)
    {
        GDlgCompPtrPtr entry;
        entry.member = &member;
        entry.bind = [](void* address, GcComponent* component)
        {
            T* typed = dynamic_cast<T*>(component);
            if (!typed)
                return false;
            *static_cast<T**>(address) = typed;
            return true;
        };
        m_requiredComponents[name] = entry;
    }

  private:
    GDlgCompPtrPtrMap m_requiredComponents;
    GDlgCompPtrMap m_namedComponents;
};
