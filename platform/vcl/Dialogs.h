// The names the common dialogs share: the file dialogs' options (and TCloseQueryEvent from Forms.h).
#pragma once
#include "Forms.h"

// Holds a combination of file dialog options in one unsigned. The enumerators are bit positions,
// not masks: ofPathMustExist has the value 8 and is stored as 1u << 8, so options are combined
// with the set's << and not with a bitwise or.
enum TOpenOption
{
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};

// A set of TOpenOption.
class TOpenOptions
{
  public:
    TOpenOptions() = default;
    TOpenOptions& operator<<(TOpenOption option)
    {
        m_bits |= 1u << option;
        return *this;
    }
    TOpenOptions& operator>>(TOpenOption option)
    {
        m_bits &= ~(1u << option);
        return *this;
    }
    bool Contains(TOpenOption option) const { return (m_bits & (1u << option)) != 0; }
    bool operator==(const TOpenOptions& other) const = default;

  private:
    // Zero is the empty set. The highest position is ofForceShowHidden, 21.
    unsigned m_bits = 0;
};
