// Picture kind 4: a picture the template editor asked us to edit. The editor's window (the
// owner window) is told of every rectangle the user selects on it and of its closing, by
// WM_COPYDATA messages sent from the main window.
#pragma once
#include "GRect.h"
#include "Picture.h"
#include "wintypes.h"

class TemplateEditorPicture : public BV::Picture
{
  public:
    static constexpr unsigned char Kind = 4;

    // The message codes (the record's dwData).
    enum : unsigned
    {
        CodeSelection = 1,
        CodeClosed = 4
    };
    // The file name field of both records, zero-terminated.
    static constexpr int FileNameFieldSize = 260;
    // The rectangle's four signed 32-bit little-endian values, then the file name field.
    static constexpr int SelectionRecordSize = 16 + FileNameFieldSize;
    static constexpr int ClosedRecordSize = FileNameFieldSize;
    // How long a message waits for the editor's answer: an editor that hangs must not hang us.
    static constexpr UINT ReplyTimeoutMs = 2000;

    // Without owner window.
    explicit TemplateEditorPicture(const GPoint& size);
    ~TemplateEditorPicture() override;

    unsigned char GetKind() const override { return Kind; }

    // The handle arrives in another program's message: only a live window of another of the
    // user's processes is taken, never one of ours (our own windows would read the records as
    // requests of their own). False, owner unchanged, for any other; null clears the owner.
    bool SetOwnerWindow(HWND window);
    HWND GetOwnerWindow() const { return m_ownerWindow; }
    static bool IsAcceptedOwnerWindow(HWND window);

    // Sends the selected rectangle (already cut to the picture) with the file name, code 1.
    // False when nothing was delivered: no owner, or no answer in time.
    bool SendSelection(const GRect& rect);
    // Sends the file name, code 4, and returns the owner's answer; 0 when nothing was
    // delivered.
    int SendClosed();

  private:
    // The message to the owner; false when it was not delivered and answered in time.
    bool SendToOwner(unsigned code, const void* record, int size, LRESULT& answer) const;
    // The file name, cut to 259 characters, zero-terminated and zero-filled to the field size.
    void PutFileName(unsigned char* field) const;

    HWND m_ownerWindow = nullptr;
};
