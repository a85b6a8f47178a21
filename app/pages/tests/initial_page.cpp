/*
 * Builds the page from its dialog template and fills two combo boxes from the shared
 * RealValueTable.
 */
#include "app/pages/tests/initial_page.h"

#include "app/resources/templates.h"
#include "app/shell/real_value_table.h"

PPSReacquisition::PPSReacquisition(CWnd* parent) : CWizDialog(resources::IDD_INITIAL, parent) {}

void PPSReacquisition::FillReferenceCombos() {
    for (int id : {1287, 1297}) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
        if (!combo) continue;
        // Clearing first keeps a repeated call from listing the names twice.
        combo->ResetContent();
        for (int i = 0; i < kRealValueCount; ++i)
            if (RealValueTable[i].name[0] != '\0') combo->AddString(RealValueTable[i].name);
    }
}

void PPSReacquisition::OnSelchangeRealValue() {}

BEGIN_MESSAGE_MAP(PPSReacquisition, CWizDialog)
END_MESSAGE_MAP()
