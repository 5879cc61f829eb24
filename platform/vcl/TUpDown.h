// An up-down pair of arrows on the platform's "msctls_updown32", usually attached to an edit
// (Associate) whose text then shows Position. OnChanging may refuse a step; OnClick tells which
// arrow moved the position.
#pragma once
#include "ComCtrls.h"
#include "TWinControl.h"

#include <functional>

using TUDChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;
using TUDClickEvent = std::function<void(TObject* sender, TUDBtnType button)>;

class TUpDown : public TWinControl
{
  public:
    explicit TUpDown(TComponent* owner);
    ~TUpDown() override;
    AnsiString ClassName() const override { return "TUpDown"; }

    // The control beside which the arrows sit and whose text shows the position; null for none.
    TWinControl* GetAssociate() const { return m_associate; }
    void SetAssociate(TWinControl* value);
    TUDAlignButton GetAlignButton() const { return m_alignButton; }
    void SetAlignButton(TUDAlignButton value);
    int GetMin() const { return m_min; }
    void SetMin(int value);
    int GetMax() const { return m_max; }
    void SetMax(int value);
    // A number typed into the associate counts once it is read here.
    int GetPosition();
    void SetPosition(int value);
    int GetIncrement() const { return m_increment; }
    void SetIncrement(int value);
    // Past one end the position goes on from the other.
    bool GetWrap() const { return m_wrap; }
    void SetWrap(bool value);
    // The Up and Down keys in the associate step too.
    bool GetArrowKeys() const { return m_arrowKeys; }
    void SetArrowKeys(bool value);
    // The associate's number with thousands separators.
    bool GetThousands() const { return m_thousands; }
    void SetThousands(bool value);
    TUDOrientation GetOrientation() const { return m_orientation; }
    void SetOrientation(TUDOrientation value);

    TUDChangingEvent OnChanging;
    TUDClickEvent OnClick;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual bool CanChange();
    virtual void Click(TUDBtnType button);

  private:
    void UpdateWindow();
    void AttachAssociate();

    TWinControl* m_associate = nullptr;
    TUDAlignButton m_alignButton = udRight;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_increment = 1;
    bool m_wrap = false;
    bool m_arrowKeys = true;
    bool m_thousands = true;
    TUDOrientation m_orientation = udVertical;
    int m_lastDelta = 0;
};
