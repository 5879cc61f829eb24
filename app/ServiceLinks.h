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
