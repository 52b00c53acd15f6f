#include "service/FormPageSetup.h"

TPageSetupForm::TPageSetupForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageSetupForm"));
}
