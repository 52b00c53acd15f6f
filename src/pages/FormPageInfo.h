#pragma once
// TPageInfoForm: the "Info" page: the meter's identity, firmware and storage card.

#include "app/FormPageZur.h"

class TPageInfoForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageInfoForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
