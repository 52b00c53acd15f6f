#pragma once
// TPageStatisticsForm: the "Statistika" page: event counters and extremes with their times.

#include "app/FormPageZur.h"

class TPageStatisticsForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageStatisticsForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
