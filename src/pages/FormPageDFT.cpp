#include "pages/FormPageDFT.h"

TPageDFTForm::TPageDFTForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageDFTForm"));
}
