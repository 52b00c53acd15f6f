#include "pages/FormPageStatus.h"

TPageStatusForm::TPageStatusForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageStatusForm"));
}
