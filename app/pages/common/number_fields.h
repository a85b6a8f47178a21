// The exchange of a page's number edits by the rules the batch modes read
// their numbers with (run_arguments.h): a finite number, in its range, the
// whole text of the edit (blanks at both ends do not count). A field that
// does not hold one shows a message naming the field and the text, gets the
// focus, and ends the exchange (UpdateData returns FALSE) before its member
// is touched. Towards the controls they write as DDX_Text does.
#pragma once

#include "app/pages/common/run_arguments.h"
#include "platform/ui/dialog.h"

namespace pages {

// A latitude, longitude or height; `field` names the edit in the message.
void DDX_PositionPart(CDataExchange* dx, int id, double& value, PositionPart part, const char* field);
// Any finite number (`what` says what it is: "elevation mask").
void DDX_FiniteNumber(CDataExchange* dx, int id, double& value, const char* field, const char* what);
// A finite number from `low` to `high`.
void DDX_NumberInRange(CDataExchange* dx, int id, double& value, double low, double high, const char* field,
                       const char* what);
// The same for a float member (shown as DDX_Text shows a float); the range
// must lie within a float's.
void DDX_NumberInRange(CDataExchange* dx, int id, float& value, double low, double high, const char* field,
                       const char* what);
// A whole number in decimal digits from `low` to `high`.
void DDX_WholeNumber(CDataExchange* dx, int id, int& value, int low, int high, const char* field, const char* what);

// A whole number field that a page reads only when it runs, outside its
// exchange (which would write the member back over what was typed): read and
// refused as DDX_WholeNumber does, the focus on the field. False when refused.
bool TakeWholeNumber(CWnd& page, int id, int& value, int low, int high, const char* field, const char* what);
// The same for a finite number (DDX_FiniteNumber's rule).
bool TakeFiniteNumber(CWnd& page, int id, double& value, const char* field, const char* what);

// Shows the reason a field's number cannot be used and ends the exchange
// with the focus on the field.
[[noreturn]] void RefuseNumberField(CDataExchange* dx, const std::string& refusal);

}  // namespace pages
