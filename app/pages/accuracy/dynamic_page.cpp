#include "app/pages/accuracy/dynamic_page.h"

#include "app/resources/templates.h"


llherroRTKDynamic::llherroRTKDynamic(CWnd* parent) : CWizDialog(resources::IDD_DYNAMIC, parent) {}

BEGIN_MESSAGE_MAP(llherroRTKDynamic, CWizDialog)
END_MESSAGE_MAP()
