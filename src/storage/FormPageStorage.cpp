#include "storage/FormPageStorage.h"

TPageStorageForm::TPageStorageForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageStorageForm"));
}
