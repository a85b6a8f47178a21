/*
 * Loads the page from its dialog template and hands messages on to CWizDialog unhandled.
 */
#include "app/pages/tests/simulator_page.h"

#include "app/resources/templates.h"


SimulatorProDlg::SimulatorProDlg(CWnd* parent) : CWizDialog(resources::IDD_SIMULATOR, parent) {}

BEGIN_MESSAGE_MAP(SimulatorProDlg, CWizDialog)
END_MESSAGE_MAP()
