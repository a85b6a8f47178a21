// The "Static" tab page (llherroRTKStatic, template resources::IDD_STATIC). The main dialog creates it once
// and shows it on its tab; its own controls and actions are added by the
// page's own work.
#pragma once

#include "widgets/wiz_dialog.h"

class llherroRTKStatic : public CWizDialog {
public:
    explicit llherroRTKStatic(CWnd* parent = nullptr);

    DECLARE_MESSAGE_MAP()
};
