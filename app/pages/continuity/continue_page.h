// The "Continue" tab page (CRecordTimeDlg, template resources::IDD_CONTINUE). The main dialog creates it once
// and shows it on its tab; its own controls and actions are added by the
// page's own work.
#pragma once

#include "widgets/wiz_dialog.h"

class CRecordTimeDlg : public CWizDialog {
public:
    explicit CRecordTimeDlg(CWnd* parent = nullptr);

    DECLARE_MESSAGE_MAP()
};
