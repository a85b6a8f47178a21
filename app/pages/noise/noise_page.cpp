#include "app/pages/noise/noise_page.h"

#include "app/resources/templates.h"
#include "app/shell/real_value_table.h"

GenNoise::GenNoise(CWnd* parent) : CWizDialog(resources::IDD_NOISE, parent) {}

void GenNoise::FillStationCombos() {
    for (int id : {1132, 1144}) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
        if (!combo) continue;
        combo->ResetContent();
        for (int i = 0; i < kRealValueCount && RealValueTable[i].name[0] != '\0'; ++i)
            combo->AddString(RealValueTable[i].name);
    }
}

BEGIN_MESSAGE_MAP(GenNoise, CWizDialog)
END_MESSAGE_MAP()
