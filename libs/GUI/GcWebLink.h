// A label whose text is a clickable link: a click opens the link target, or the caption when there
// is no target, in the desktop's web browser. Only web addresses are ever opened.
#pragma once
#include "GcLabel.h"

#include <memory>

class TWebLink;

class GcWebLink : public GcLabel
{
  public:
    explicit GcWebLink(GcComponent* owner);
    ~GcWebLink() override;

    void SetCaption(const GString& caption) override;
    void Resized() override;

    void SetURL(const GString& url) { m_url = url; }
    const GString& GetURL() const { return m_url; }
    TWebLink* GetLinkControl() const { return m_link.get(); }

    // Opens the target, or the caption without one, when it is a web address; else nothing.
    void OpenLink();
    // The http or https address the text names ("http://" put in front of an address without a
    // scheme), or an empty text when it names none: other schemes, spaces, control characters
    // and texts without a host name are refused.
    static GString WebAddress(const GString& text);

  private:
    GString m_url;
    std::unique_ptr<TWebLink> m_link;
};
