/*
 * Lays a link control over the whole label and decides which texts may be opened as web addresses.
 * SetCaption and Resized keep the control's text and bounds equal to the label's. OpenLink passes
 * the target or caption through WebAddress, and only a non-empty result goes to ShellOpen.
 */
#include "GcWebLink.h"

#include "GFileName.h"
#include "TWebLink.h"

#include <cctype>
#include <string>

namespace
{

// The prefix must be given in lower case, as only the text is lowered.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// A host name of letters, digits, dots and hyphens with at least one dot, no empty label and no
// label that starts or ends with a hyphen; an optional numeric port.
bool IsHostAndPort(const std::string& authority)
{
    const size_t colon = authority.find(':');
    const std::string host = authority.substr(0, colon);
    if (colon != std::string::npos)
    {
        const std::string port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5)
            return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
    }
    if (host.find('.') == std::string::npos)
        return false;
    size_t start = 0;
    // The test is <= so that a trailing dot is caught: "a.b." has size 4, and the pass at start 4
    // finds an empty label.
    while (start <= host.size())
    {
        size_t end = host.find('.', start);
        if (end == std::string::npos)
            end = host.size();
        const std::string label = host.substr(start, end - start);
        if (label.empty() || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                return false;
        start = end + 1;
    }
    return true;
}

} // namespace

GcWebLink::GcWebLink(GcComponent* owner)
    : GcLabel(owner, GColor(230, 233, 240, 255)), m_link(std::make_unique<TWebLink>(nullptr, this))
{
    m_link->SetParent(GetPeer());
}

GcWebLink::~GcWebLink()
{
    // The control was given a pointer to this label, so it goes before the label's own parts.
    m_link.reset();
}

void GcWebLink::SetCaption(const GString& caption)
{
    GcComponent::SetCaption(caption);
    m_link->SetCaption(caption.GetData());
}

void GcWebLink::Resized()
{
    m_link->SetBounds(0, 0, GetWidth(), GetHeight());
}

void GcWebLink::OpenLink()
{
    const GString address = WebAddress(m_url.IsEmpty() ? GetCaption() : m_url);
    if (!address.IsEmpty())
        ShellOpen(address);
}

GString GcWebLink::WebAddress(const GString& text)
{
    // A std::string must not be built from a null pointer.
    std::string address = text.GetData() ? text.GetData() : "";
    // Bytes from 0x7F up are refused too, so the address is plain printable ASCII from here on.
    for (char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F)
            return GString();
    size_t rest = 0;
    if (StartsWithNoCase(address, "http://"))
        rest = 7;
    else if (StartsWithNoCase(address, "https://"))
        rest = 8;
    else
    {
        // Another scheme also lands here: "ftp:" then becomes the authority, and IsHostAndPort
        // refuses its empty port.
        address = "http://" + address;
        rest = 7;
    }
    // The host and port end at the first slash, question mark or hash. What follows is not checked
    // further, but a user name before the host fails on its "@".
    const size_t end = address.find_first_of("/?#", rest);
    const std::string authority =
        address.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
    if (!IsHostAndPort(authority))
        return GString();
    return GString(address.c_str());
}
