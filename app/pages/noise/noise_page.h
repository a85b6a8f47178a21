// The "Noise" tab page (GenNoise, template resources::IDD_NOISE). The main dialog creates it once
// and shows it on its tab; its own controls and actions are added by the
// page's own work.
#pragma once

#include "widgets/wiz_dialog.h"

class GenNoise : public CWizDialog {
public:
    explicit GenNoise(CWnd* parent = nullptr);

    // Refills the two station combo boxes with the names of RealValueTable in
    // table order, up to the first empty name.
    void FillStationCombos();
    DECLARE_MESSAGE_MAP()
};
