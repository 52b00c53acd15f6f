#pragma once
// TPageKWHForm: the "kWh" page: energy counters.

#include "app/FormPageZur.h"

class TPageKWHForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageKWHForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
