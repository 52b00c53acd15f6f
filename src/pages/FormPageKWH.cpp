#include "pages/FormPageKWH.h"

TPageKWHForm::TPageKWHForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageKWHForm"));
}
