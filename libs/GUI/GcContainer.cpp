/*
 * Keeps a container's child components and hosted windows and decides when its layout manager
 * places them. Changes that affect placement go through InvalidateLayout, which does nothing in an
 * inactive tree and otherwise lays out the ancestors before the container itself. Size queries are
 * answered by the layout manager or from a stored size, depending on m_fixedSize. LoadFromXml
 * builds the same structure from a template, using CreateComponentOfClass for the children.
 */
#include "GcContainer.h"

#include "BorderLayout.h"
#include "FlowLayout.h"
#include "GLayoutManager.h"
#include "GcComponentClasses.h"
#include "RStr.h"
#include "TWinControl.h"

#include <algorithm>
#include <tinyxml.h>

// The size starts out fixed, so the layout manager does not determine the preferred size until
// SetFixedSizeAdaption(false).
GcContainer::GcContainer(GcComponent* owner, GLayoutManager* layout, int kind)
    : GcComponent(owner, kind), m_layout(layout)
{
}

GcContainer::~GcContainer()
{
    // The children stay alive (their owners destroy them); they only leave this container.
    while (!m_children.empty())
        Remove(m_children.back());
    while (!m_controls.empty())
        RemoveControl(m_controls.back());
    // The layout manager outlives the removals above, so a layout they trigger can still use it.
    m_layout.reset();
}

bool GcContainer::Add(GcComponent* child)
{
    // Refuses null, the container itself and a child already listed, so each child appears once
    // and one Remove takes it out fully.
    if (!child || child == this || std::find(m_children.begin(), m_children.end(), child) != m_children.end())
        return false;
    m_children.push_back(child);
    child->SetParent(this);
    if (child->IsVisible())
        InvalidateLayout();
    return true;
}

bool GcContainer::Remove(GcComponent* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    child->Hide();
    child->SetParent(nullptr);
    // Searched again, because the iterator was taken before Hide and SetParent ran.
    m_children.erase(std::find(m_children.begin(), m_children.end(), child));
    return true;
}

bool GcContainer::AddControl(TWinControl* control)
{
    if (!control || std::find(m_controls.begin(), m_controls.end(), control) != m_controls.end())
        return false;
    m_controls.push_back(control);
    // The hosted window becomes a child of this container's own window; the list does not own it.
    control->SetParent(GetPeer());
    return true;
}

bool GcContainer::RemoveControl(TWinControl* control)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it == m_controls.end())
        return false;
    control->Hide();
    control->SetParent(nullptr);
    m_controls.erase(it);
    return true;
}

void GcContainer::SetLayout(GLayoutManager* layout)
{
    // Takes ownership and destroys the previous manager. With null, DoLayout does nothing and the
    // children stay where they are.
    m_layout.reset(layout);
    InvalidateLayout();
}

void GcContainer::SetLayoutEnabled(bool enabled)
{
    if (enabled == m_layoutEnabled)
        return;
    m_layoutEnabled = enabled;
    // Has an effect only when enabling; after disabling, IsLayoutActive is already false.
    InvalidateLayout();
}

bool GcContainer::IsLayoutActive() const
{
    if (!m_layoutEnabled)
        return false;
    if (GetParent())
        return GetParent()->IsLayoutActive();
    return GetParentWindow() != nullptr;
}

void GcContainer::SetFixedSizeAdaption(bool fixed)
{
    if (fixed == m_fixedSize)
        return;
    m_fixedSize = fixed;
    InvalidateLayout();
}

GPoint GcContainer::GetPreferredSize()
{
    // Without a layout manager even an adaptive container falls back to the stored size.
    if (!m_fixedSize && m_layout)
        return m_layout->GetPreferredSize(this);
    return m_preferredSize;
}

void GcContainer::SetPreferredSize(const GPoint& size)
{
    // Ignored while the size follows the layout.
    if (m_fixedSize)
        GcComponent::SetPreferredSize(size);
}

bool GcContainer::HasHeightForWidth()
{
    if (m_fixedSize)
        return false;
    // One visible child whose height depends on its width is enough; hidden ones do not count.
    for (GcComponent* child : m_children)
        if (child->IsVisible() && child->HasHeightForWidth())
            return true;
    return false;
}

int GcContainer::GetWidthForHeight(int height)
{
    return m_layout ? m_layout->GetWidthForHeight(this, height) : 0;
}

int GcContainer::GetHeightForWidth(int width)
{
    return m_layout ? m_layout->GetHeightForWidth(this, width) : 0;
}

void GcContainer::SetFixedSize(const GPoint& size)
{
    // Set first, since SetPreferredSize accepts a size only in fixed mode.
    m_fixedSize = true;
    GcComponent::SetFixedSize(size);
}

void GcContainer::InvalidateLayout()
{
    if (!IsLayoutActive())
        return;
    // Ancestors go first because their layout may resize this container. With A holding B and B
    // holding C, a call on C lays out A, then B, then C.
    if (GetParent())
        GetParent()->InvalidateLayout();
    DoLayout();
}

void GcContainer::Resized()
{
    if (IsLayoutActive())
        DoLayout();
}

void GcContainer::EnabledChanged()
{
    // Children take over the container's state, whatever theirs was before.
    for (GcComponent* child : m_children)
        child->SetEnabled(IsEnabled());
}

void GcContainer::DoLayout()
{
    if (m_layout)
        m_layout->DoLayout(this);
}

bool GcContainer::LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!GcComponent::LoadFromXml(element, names))
        return false;
    if (const char* adaption = element->Attribute("sizeadaption"); adaption && GString(adaption) == "fixed")
    {
        m_fixedSize = true;
        // Read after the base class has loaded its part, so this is the size the component has
        // from then on.
        m_preferredSize = GetSize();
    }
    if (const TiXmlNode* node = element->FirstChild("Layout"); node && node->ToElement())
    {
        const TiXmlElement* layoutElement = node->ToElement();
        const char* cls = layoutElement->Attribute("class");
        const GString className(cls ? cls : "");
        std::unique_ptr<GLayoutManager> layout;
        if (className == "BorderLayout")
            layout = std::make_unique<BorderLayout>();
        else if (className == "FlowLayout")
            layout = std::make_unique<FlowLayout>(0, 0, 0, 0, 0);
        else
            DebugTrace("[GcDialog] Unknown container layout: " + className, __FILE__, __LINE__);
        // An unknown layout class is only traced; the current manager stays and loading goes on.
        if (layout)
        {
            layout->LoadFromXml(layoutElement);
            SetLayout(layout.release());
        }
    }
    const TiXmlNode* first = element->FirstChild("Component");
    for (const TiXmlElement* child = first ? first->ToElement() : nullptr; child;
         child = child->NextSiblingElement())
    {
        const char* cls = child->Attribute("class");
        const GString className(cls ? cls : "");
        // Owned by this container from the start, even before it is added.
        GcComponent* component = CreateComponentOfClass(className, this);
        // An unknown class skips just this element, while a known component that fails to load
        // ends the whole load.
        if (!component)
        {
            DebugTrace("[GcDialog] Unknown component: " + className, __FILE__, __LINE__);
            continue;
        }
        // A child that fails stays owned by this container, not added.
        if (!component->LoadFromXml(child, names))
            return false;
        // Added only once loaded, so Add sees the visibility the template gave it.
        Add(component);
    }
    return true;
}
