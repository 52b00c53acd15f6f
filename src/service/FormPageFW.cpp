#include "service/FormPageFW.h"

TPageFWForm::TPageFWForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageFWForm"));
}
