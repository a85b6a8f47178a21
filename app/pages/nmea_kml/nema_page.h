// The "Nema" tab page (Nema, template resources::IDD_NEMA). The main dialog creates it once
// and shows it on its tab; its own controls and actions are added by the
// page's own work.
#pragma once

#include "widgets/wiz_dialog.h"

class Nema : public CWizDialog {
public:
    explicit Nema(CWnd* parent = nullptr);

    DECLARE_MESSAGE_MAP()
};
