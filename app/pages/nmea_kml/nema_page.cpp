#include "app/pages/nmea_kml/nema_page.h"

#include "app/resources/templates.h"


Nema::Nema(CWnd* parent) : CWizDialog(resources::IDD_NEMA, parent) {}

BEGIN_MESSAGE_MAP(Nema, CWizDialog)
END_MESSAGE_MAP()
