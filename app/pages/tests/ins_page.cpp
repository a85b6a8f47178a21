/*
 * Builds the page from its dialog template, with no message handlers.
 */
#include "app/pages/tests/ins_page.h"

#include "app/resources/templates.h"


PVTProcess::PVTProcess(CWnd* parent) : CWizDialog(resources::IDD_INS, parent) {}

BEGIN_MESSAGE_MAP(PVTProcess, CWizDialog)
END_MESSAGE_MAP()
