// The VCL label that shows a web link's text in blue with a hand cursor and opens it when clicked.
#pragma once
#include "TLabel.h"

class GcWebLink;

class TWebLink : public TLabel
{
  public:
    TWebLink(TComponent* owner, GcWebLink* link);
    ~TWebLink() override;
    AnsiString ClassName() const override { return "TWebLink"; }

    GcWebLink* GetLink() const { return m_link; }

  private:
    GcWebLink* m_link;
};
