// The "Heading" tab page (Heading, template resources::IDD_HEADING). The main dialog creates it once
// and shows it on its tab; its own controls and actions are added by the
// page's own work.
#pragma once

#include "widgets/wiz_dialog.h"

class Heading : public CWizDialog {
public:
    explicit Heading(CWnd* parent = nullptr);

    // Refills the two station combo boxes with the names of RealValueTable in
    // table order, up to the first empty name.
    void FillStationCombos();
    // Copies the chosen station's position into the base and antenna
    // positions; the page's own work fills this in.
    void OnSelchangeStation();
    DECLARE_MESSAGE_MAP()
};
