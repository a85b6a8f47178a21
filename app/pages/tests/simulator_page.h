// The "Simulator" tab page (SimulatorProDlg, template resources::IDD_SIMULATOR). The main dialog creates it once
// and shows it on its tab; its own controls and actions are added by the
// page's own work.
#pragma once

#include "widgets/wiz_dialog.h"

class SimulatorProDlg : public CWizDialog {
public:
    explicit SimulatorProDlg(CWnd* parent = nullptr);

    DECLARE_MESSAGE_MAP()
};
