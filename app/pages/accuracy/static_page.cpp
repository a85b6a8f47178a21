#include "app/pages/accuracy/static_page.h"

#include "app/resources/templates.h"


llherroRTKStatic::llherroRTKStatic(CWnd* parent) : CWizDialog(resources::IDD_STATIC, parent) {}

BEGIN_MESSAGE_MAP(llherroRTKStatic, CWizDialog)
END_MESSAGE_MAP()
