#include "service/FormPageCalibr.h"

TPageCalibrForm::TPageCalibrForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageCalibrForm"));
}
