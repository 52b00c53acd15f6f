#pragma once
// TPageStorageForm: the "Data" page: the load profiles as charts and tables.

#include "app/FormPageZur.h"

class TPageStorageForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageStorageForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
