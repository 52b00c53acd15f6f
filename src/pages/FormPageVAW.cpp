#include "pages/FormPageVAW.h"

TPageVAWForm::TPageVAWForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageVAWForm"));
}
