#pragma once
// TPageRTCForm: the "Hodiny" page: the meter's clock.

#include "app/FormPageZur.h"

class TPageRTCForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageRTCForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
