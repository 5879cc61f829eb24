// The application: its forms (the first made by CreateForm is the main form), the message loop
// (Run, HandleMessage, ProcessMessages) that offers keys to the controls and to forms with
// KeyPreview before translation, idle processing (OnIdle, TThread's Synchronize calls), the
// hidden window that owns the forms, the hint of the control under the pointer, exceptions that
// reach the loop, and the platform's message box. There is one, `Application`.
#pragma once
#include "Exception.h"
#include "Forms.h"
#include "TComponent.h"

#include <functional>
#include <utility>

class TCustomForm;
class THintWindow;
class TControl;

using TIdleEvent = std::function<void(TObject* sender, bool& done)>;
using TMessageEvent = std::function<void(MSG& msg, bool& handled)>;
using TExceptionEvent = std::function<void(TObject* sender, const Exception& e)>;

class TApplication : public TComponent
{
  public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;
    AnsiString ClassName() const override { return "TApplication"; }

    void Initialize() {}
    // Makes a form owned by the application; the first one made is the main form. Arguments
    // after the owner go to the form's constructor.
    template <class T, class... Args> void CreateForm(T*& reference, Args&&... args)
    {
        reference = new T(this, std::forward<Args>(args)...);
        FormCreated(reference);
    }
    TCustomForm* GetMainForm() const { return m_mainForm; }

    // Shows the main form and runs the messages until Terminate (the main form closing).
    void Run();
    // Ends Run (and the modal forms running): posts the quit message.
    void Terminate();
    bool GetTerminated() const { return m_terminated; }
    // Handles every message waiting, then returns.
    void ProcessMessages();
    // Handles one message, or when there is none runs the idle work and waits for one.
    void HandleMessage();
    // Hands an exception that reached the loop to OnException, or shows its message. Called
    // from inside a catch block.
    void HandleException(TObject* sender);
    void ShowException(const Exception& e);

    // The hidden window that owns the forms; made on first use.
    HWND GetHandle();
    AnsiString GetTitle() const { return m_title; }
    void SetTitle(const AnsiString& value);
    AnsiString GetHelpFile() const { return m_helpFile; }
    void SetHelpFile(const AnsiString& value) { m_helpFile = value; }

    void Minimize();
    void Restore();
    void BringToFront();
    // The platform's message box owned by the active form (or the application's window).
    int MessageBox(const char* text, const char* caption, UINT flags);
    // Stay-on-top forms drop their topmost place while another window (a message box, a
    // dialog) is in front, and get it back after; calls nest.
    void NormalizeTopMosts();
    void RestoreTopMosts();

    // Hints.
    bool GetShowHint() const { return m_showHint; }
    void SetShowHint(bool value);
    int GetHintPause() const { return m_hintPause; }
    void SetHintPause(int ms) { m_hintPause = ms; }
    int GetHintHidePause() const { return m_hintHidePause; }
    void SetHintHidePause(int ms) { m_hintHidePause = ms; }
    TColor GetHintColor() const { return m_hintColor; }
    void SetHintColor(TColor value) { m_hintColor = value; }
    // The long part of the hint of the control under the pointer (OnHint tells of changes).
    AnsiString GetHint() const { return m_hint; }
    void SetHint(const AnsiString& value);
    void CancelHint();
    // The hint window while a hint shows; null otherwise.
    THintWindow* GetHintWindow() const;

    // Offers a key message to forms with KeyPreview, to OnShortCut (the focused control's form,
    // then the enabled main form) and to the controls; true when taken (the loop leaves it then).
    bool IsKeyMsg(MSG& msg);

    TIdleEvent OnIdle;
    TMessageEvent OnMessage;
    TExceptionEvent OnException;
    TNotifyEvent OnHint;

    // For TCustomForm: a form is being destroyed.
    void FormDestroyed(TCustomForm* form);

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    // A modal form ends when a quit message arrives while it runs.
    friend class TCustomForm;
    unsigned GetQuitCount() const { return m_quitCount; }
    void FormCreated(TCustomForm* form);
    // The control the pointer rests on, forgotten when it is destroyed.
    void SetHintControl(TControl* control);
    bool ProcessMessage(MSG& msg);
    void Idle();
    void HintMouseMessage(const MSG& msg);
    void HintTick();
    void ShowHintFor(TControl* control);

    TCustomForm* m_mainForm = nullptr;
    bool m_terminated = false;
    unsigned m_quitCount = 0;
    HWND m_handle = nullptr;
    AnsiString m_title;
    AnsiString m_helpFile;
    int m_topMostLevel = 0;
    std::vector<HWND> m_topMosts;

    bool m_showHint = true;
    int m_hintPause = 500;
    int m_hintHidePause = 2500;
    TColor m_hintColor = clInfoBk;
    AnsiString m_hint;
    TControl* m_hintControl = nullptr;
    unsigned long long m_hintSince = 0;
    bool m_hintShown = false;
    int m_hintTimeout = 0;
    THintWindow* m_hintWindow = nullptr;
};

extern TApplication* Application;
