#include "storage/FormPageStatistics.h"

TPageStatisticsForm::TPageStatisticsForm(TPageHost *AHost, QWidget *AParent)
    : TPageZurForm(AHost, AParent)
{
    setObjectName(QStringLiteral("PageStatisticsForm"));
}
