#pragma once
// TPageSetupForm: the "Nastavení" page: user configuration, PIN and address.

#include "app/FormPageZur.h"

class TPageSetupForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageSetupForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
