// The "RangePlot" tab page (CCN0CompareDlg, template resources::IDD_RANGEPLOT). The main dialog creates it once
// and shows it on its tab; its own controls and actions are added by the
// page's own work.
#pragma once

#include "widgets/wiz_dialog.h"

class CCN0CompareDlg : public CWizDialog {
public:
    explicit CCN0CompareDlg(CWnd* parent = nullptr);

    DECLARE_MESSAGE_MAP()
};
