#pragma once
// TPageFWForm: the "FirmWare" page: firmware update.

#include "app/FormPageZur.h"

class TPageFWForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageFWForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
