// Reads a whole number from an edit the user types into and keeps it within a range, correcting
// the field in place: an empty field, "-" and "-0" read as 0; a value outside min..max becomes the
// bound and a text that is no number the fallback (within the bounds), each shown at once and
// marking the field modified. The answer is the field's modified mark: true after typing or a
// correction, false for a text the program set itself, so callers apply the value only on true.
#pragma once

class TCustomEdit;

bool ClampIntEdit(TCustomEdit& edit, int& value, int minimum, int maximum, int fallback);
// The same rules on a text alone; corrected tells whether the field must show the result.
int ClampIntText(const char* text, int minimum, int maximum, int fallback, bool& corrected);
