#pragma once
// TPageStatusForm: the "Status" page: status, warning and error flags, communication counters, echo test.

#include "app/FormPageZur.h"

class TPageStatusForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageStatusForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
