// The "INS" tab page (PVTProcess, template resources::IDD_INS). The main dialog creates it once
// and shows it on its tab; its own controls and actions are added by the
// page's own work.
#pragma once

#include "widgets/wiz_dialog.h"

class PVTProcess : public CWizDialog {
public:
    explicit PVTProcess(CWnd* parent = nullptr);

    DECLARE_MESSAGE_MAP()
};
