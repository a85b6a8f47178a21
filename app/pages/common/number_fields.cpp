/*
 * Moves numbers between a page's edits and its members, leaving the reading rules to the
 * Read...Field functions of run_arguments. When saving, a DDX function fetches the text with
 * EditText, has it read, and passes the result to Take, which stores the number or refuses it. A
 * refusal shows its message and then leaves by the exception that Fail throws, so nothing after it
 * in the exchange runs. TakeField catches that exception for a page that reads a single field
 * outside its exchange.
 */
#include "app/pages/common/number_fields.h"

#include <string>

#include "platform/ui/user_dialogs.h"

namespace pages {

namespace {

// The edit's text, or false when the page has no such control.
bool EditText(CDataExchange* dx, int id, std::string& text) {
    // Fail is given no control id, so the focus after a refusal depends on the edit having been
    // prepared here.
    HWND h = dx->PrepareEditCtrl(id);
    CWnd* edit = h != nullptr ? CWnd::FromHandle(h) : nullptr;
    if (edit == nullptr) return false;
    CString typed;
    edit->GetWindowText(typed);
    text = typed.str();
    return true;
}

template <typename T>
void Take(CDataExchange* dx, T& value, const ArgumentValue<T>& read) {
    // RefuseNumberField does not return, so the assignment below is reached only with an accepted
    // number.
    if (!read.ok()) RefuseNumberField(dx, read.refusal);
    value = read.value;
}

}  // namespace

void RefuseNumberField(CDataExchange* dx, const std::string& refusal) {
    AfxMessageBox(refusal.c_str(), MB_ICONEXCLAMATION);
    dx->Fail();
}

void DDX_PositionPart(CDataExchange* dx, int id, double& value, PositionPart part, const char* field) {
    if (!dx->m_bSaveAndValidate) return DDX_Text(dx, id, value);
    std::string text;
    // Without such a control the member keeps its value and no message is shown; the other readers
    // here do the same.
    if (EditText(dx, id, text)) Take(dx, value, ReadPositionField(part, field, text));
}

void DDX_FiniteNumber(CDataExchange* dx, int id, double& value, const char* field, const char* what) {
    if (!dx->m_bSaveAndValidate) return DDX_Text(dx, id, value);
    std::string text;
    if (EditText(dx, id, text)) Take(dx, value, ReadFiniteField(field, text, what));
}

void DDX_NumberInRange(CDataExchange* dx, int id, double& value, double low, double high, const char* field,
                       const char* what) {
    if (!dx->m_bSaveAndValidate) return DDX_Text(dx, id, value);
    std::string text;
    if (EditText(dx, id, text)) Take(dx, value, ReadNumberInRangeField(field, text, low, high, what));
}

void DDX_NumberInRange(CDataExchange* dx, int id, float& value, double low, double high, const char* field,
                       const char* what) {
    if (!dx->m_bSaveAndValidate) return DDX_Text(dx, id, value);
    std::string text;
    if (!EditText(dx, id, text)) return;
    double read = value;
    // Read and checked as a double, then narrowed: a refusal leaves through Take before the float
    // member is written.
    Take(dx, read, ReadNumberInRangeField(field, text, low, high, what));
    value = static_cast<float>(read);
}

void DDX_WholeNumber(CDataExchange* dx, int id, int& value, int low, int high, const char* field, const char* what) {
    if (!dx->m_bSaveAndValidate) return DDX_Text(dx, id, value);
    std::string text;
    if (EditText(dx, id, text)) Take(dx, value, ReadWholeNumberField(field, text, low, high, what));
}

namespace {

template <typename Exchange>
bool TakeField(CWnd& page, Exchange exchange) {
    // TRUE selects the saving direction; with FALSE the DDX function would write the member over
    // the typed text. Only a refused field turns into false, while any other exception passes on
    // to the caller.
    CDataExchange dx(&page, TRUE);
    try {
        exchange(&dx);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

}  // namespace

bool TakeWholeNumber(CWnd& page, int id, int& value, int low, int high, const char* field, const char* what) {
    return TakeField(page, [&](CDataExchange* dx) { DDX_WholeNumber(dx, id, value, low, high, field, what); });
}

bool TakeFiniteNumber(CWnd& page, int id, double& value, const char* field, const char* what) {
    return TakeField(page, [&](CDataExchange* dx) { DDX_FiniteNumber(dx, id, value, field, what); });
}

}  // namespace pages
