#include "app/pages/accuracy/heading_page.h"

#include "app/resources/templates.h"
#include "app/shell/real_value_table.h"

Heading::Heading(CWnd* parent) : CWizDialog(resources::IDD_HEADING, parent) {}

void Heading::FillStationCombos() {
    for (int id : {1269, 1268}) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
        if (!combo) continue;
        combo->ResetContent();
        for (int i = 0; i < kRealValueCount && RealValueTable[i].name[0] != '\0'; ++i)
            combo->AddString(RealValueTable[i].name);
    }
}

void Heading::OnSelchangeStation() {}

BEGIN_MESSAGE_MAP(Heading, CWizDialog)
END_MESSAGE_MAP()
