// The "Initial" tab page (PPSReacquisition, template resources::IDD_INITIAL). The main dialog creates it once
// and shows it on its tab; its own controls and actions are added by the
// page's own work.
#pragma once

#include "widgets/wiz_dialog.h"

class PPSReacquisition : public CWizDialog {
public:
    explicit PPSReacquisition(CWnd* parent = nullptr);

    // Refills the two reference combo boxes with every named entry of
    // RealValueTable (empty slots skipped, also between named ones).
    void FillReferenceCombos();
    // Copies the chosen entry's position into the page's fields; the page's own
    // work fills this in.
    void OnSelchangeRealValue();
    DECLARE_MESSAGE_MAP()
};
