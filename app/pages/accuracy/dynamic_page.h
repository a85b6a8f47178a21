// The "Dynamic" tab page (llherroRTKDynamic, template resources::IDD_DYNAMIC). The main dialog creates it once
// and shows it on its tab; its own controls and actions are added by the
// page's own work.
#pragma once

#include "widgets/wiz_dialog.h"

class llherroRTKDynamic : public CWizDialog {
public:
    explicit llherroRTKDynamic(CWnd* parent = nullptr);

    DECLARE_MESSAGE_MAP()
};
