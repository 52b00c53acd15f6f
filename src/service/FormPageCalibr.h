#pragma once
// TPageCalibrForm: the hidden "Kalibrace" page: factory calibration and set-up.

#include "app/FormPageZur.h"

class TPageCalibrForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageCalibrForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
