/*
 * Ties the page to its dialog template; the empty message map leaves messages to CWizDialog.
 */
#include "app/pages/tests/rangeplot_page.h"

#include "app/resources/templates.h"


CCN0CompareDlg::CCN0CompareDlg(CWnd* parent) : CWizDialog(resources::IDD_RANGEPLOT, parent) {}

BEGIN_MESSAGE_MAP(CCN0CompareDlg, CWizDialog)
END_MESSAGE_MAP()
