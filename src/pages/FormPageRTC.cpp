#include "pages/FormPageRTC.h"

TPageRTCForm::TPageRTCForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageRTCForm"));
}
