#pragma once
// TPageVAWForm: the "V, A, W" page: live measurements with charts and phasors.

#include "app/FormPageZur.h"

class TPageVAWForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageVAWForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
