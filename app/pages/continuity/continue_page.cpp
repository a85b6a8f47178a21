#include "app/pages/continuity/continue_page.h"

#include "app/resources/templates.h"


CRecordTimeDlg::CRecordTimeDlg(CWnd* parent) : CWizDialog(resources::IDD_CONTINUE, parent) {}

BEGIN_MESSAGE_MAP(CRecordTimeDlg, CWizDialog)
END_MESSAGE_MAP()
