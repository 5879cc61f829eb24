#include "GcDialog.h"

#include "ExGcDialogTemplateError.h"
#include "GModule.h"
#include "GcDialogTemplate.h"
#include "RStr.h"
#include "windows.h"

#include <string>

namespace
{
// The resource's bytes; empty when the program holds no such template.
GString TemplateResource(const GString& name)
{
    HINSTANCE module = GetModuleInstance();
    HRSRC resource = FindResourceA(module, name.GetData(), RT_RCDATA);
    if (!resource)
        return GString();
    HGLOBAL loaded = LoadResource(module, resource);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes)
        return GString();
    // The resource holds no terminating zero.
    const std::string text(bytes, SizeofResource(module, resource));
    return GString(text.c_str());
}
} // namespace

GcDialog::GcDialog(GcComponent* owner, const GString& resourceName) : GcContainer(owner, nullptr, 0)
{
    // Sized by its layout, as a panel is, unless the template fixes its size.
    SetFixedSizeAdaption(false);
    if (!LoadTemplate(TemplateResource(resourceName)))
        throw ExGcDialogTemplateError("The dialog template " + resourceName + " cannot be built.");
}

GcDialog::~GcDialog() = default;

bool GcDialog::LoadTemplate(const GString& text)
{
    try
    {
        const GcDialogTemplate document(text);
        const TiXmlNode* root = document.FirstChild("Dialog");
        if (!root || !root->ToElement())
            return false;
        // Building the tree lays nothing out; the whole tree is laid out once at the end.
        SetLayoutEnabled(false);
        if (!LoadFromXml(root->ToElement(), m_namedComponents))
            return false;
        SetLayoutEnabled(true);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool GcDialog::BindComponents()
{
    for (const auto& [name, entry] : m_requiredComponents)
    {
        const auto found = m_namedComponents.find(name);
        if (found == m_namedComponents.end())
        {
            DebugTrace("[GcDialog] Component missed: " + name, __FILE__, __LINE__);
            return false;
        }
        if (!entry.bind(entry.member, found->second))
        {
            DebugTrace("[GcDialog] Component of another class: " + name, __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}
