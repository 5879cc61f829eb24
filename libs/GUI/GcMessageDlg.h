// The skinned question box: a text, an optional warning icon, a row of buttons each with an answer
// code, and, for a question with a message id, a box "Do not display message again". A ticked box
// stores the answer in the user settings; later runs for that id answer at once without showing.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <cstdint>
#include <memory>
#include <vector>

class GcButton;
class GcCheckBox;
class GcImage;
class GcTextBlock;

class GcMessageDlg : public DialogSkinForm
{
  public:
    // Answer codes of the buttons.
    enum Answer : uint8_t
    {
        None = 0,
        Ok = 1,
        Cancel = 2,
        Yes = 3,
        No = 4
    };
    struct Button
    {
        uint8_t answer;
        GString caption;
    };
    using ButtonVector = std::vector<Button>;

    // Icon kind 1 shows the warning icon, anything else none. A message id of 0 has no check box
    // and remembers nothing.
    GcMessageDlg(TComponent* owner, int minWidth, const ButtonVector& buttons, int iconKind, int messageId,
                 const GString& text);
    ~GcMessageDlg() override;
    AnsiString ClassName() const override { return "GcMessageDlg"; }

    // The remembered answer of the message id, or the answer of the button pressed (0 when the
    // dialog was closed another way).
    int Execute();

    // 0 when nothing is stored, for id 0 or when the settings file cannot be opened.
    static int GetStoredResult(int messageId);
    // Writing 0 makes the question show again; nothing is written for id 0.
    static void StoreResult(int messageId, int answer);

    int GetMessageId() const { return m_messageId; }
    GcTextBlock* GetTextBlock() const { return m_textBlock.get(); }
    GcImage* GetIcon() const { return m_icon.get(); }
    GcCheckBox* GetCheckBox() const { return m_checkBox.get(); }
    const std::vector<std::unique_ptr<GcButton>>& GetButtons() const { return m_buttons; }

  private:
    void ButtonClicked(GcButton* button);

    // Kept as int: ids above 127 must not wrap onto other (negative) ids.
    int m_messageId;
    std::unique_ptr<GcTextBlock> m_textBlock;
    std::unique_ptr<GcImage> m_icon;
    std::unique_ptr<GcCheckBox> m_checkBox;
    std::vector<std::unique_ptr<GcButton>> m_buttons;
};
