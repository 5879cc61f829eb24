// The task assistant's pages by number: the template each page is built from, its title (the
// caption of the English template) and its class. A page without a class is not built in this
// program yet: its links are disabled and asking for it builds nothing.
#pragma once
#include <cstddef>

class GcContainer;
class Tutor;
class TutorPageDlg;

struct TutorPageEntry
{
    int page;
    const char* templateName;
    const char* title;
    // A new page dialog under the parent; raises what the page's constructor raises. None for a
    // page that is not built yet.
    TutorPageDlg* (*create)(GcContainer* parent, const char* templateName, Tutor* tutor);
};

// The entry of a page 1 to 19; none for any other number.
const TutorPageEntry* FindTutorPage(int page);
// Whether the page has a class.
bool IsTutorPageBuilt(int page);

constexpr int kTutorPageCount = 19;
