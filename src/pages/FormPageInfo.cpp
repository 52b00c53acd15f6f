#include "pages/FormPageInfo.h"

TPageInfoForm::TPageInfoForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageInfoForm"));
}
