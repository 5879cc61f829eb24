// The web addresses the program opens for the user: the maker's service pages named in
// "Install.cfg" and the links of news items. Only web addresses go to the desktop's opener, so a
// text from outside never starts a program or opens a local file.
#pragma once
#include "GString.h"

// True for an address of the web: "http://" or "https://" (any case) followed by a host.
bool IsWebAddress(const GString& text);
// Opens a web address with the desktop's opener; false, opening nothing, for any other text.
bool OpenWebAddress(const GString& address);
// Reads [Web] key of "Install.cfg" with the default and opens it; false when the file cannot be
// read at all or the text is no web address.
bool OpenWebLink(const GString& key, const GString& defaultAddress);

class TMainForm;
class TObject;

// The maker's page of a [Web] key when "Install.cfg" names none: the maker's address and a path.
GString DefaultServiceAddress(const char* key);

// The services menu's commands (the services button's entries run the same), each opening its
// [Web] key; the button's own press opens "ServicesLink".
void ServicesButtonClick(TMainForm& form, TObject* sender);
void WIKMIClick(TMainForm& form, TObject* sender);
void REBMIClick(TMainForm& form, TObject* sender);
void TILMIClick(TMainForm& form, TObject* sender);
void LUBMIClick(TMainForm& form, TObject* sender);
void NVCMIClick(TMainForm& form, TObject* sender);
void JUVMIClick(TMainForm& form, TObject* sender);
void DEZMIClick(TMainForm& form, TObject* sender);
// The Help menu's workshop pages: opened with the default even without "Install.cfg".
void NorvaneInfoMIClick(TMainForm& form, TObject* sender);
void OnOnlineWorkshopsClick(TMainForm& form, TObject* sender);
// Plays the introduction video named in "Install.cfg" with the sibling installation's player;
// nothing without either. The video's path goes to the player as one argument.
void TutorialVideoMIClick(TMainForm& form, TObject* sender);
