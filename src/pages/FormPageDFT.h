#pragma once
// TPageDFTForm: the "DFT" page: voltage and current harmonics.

#include "app/FormPageZur.h"

class TPageDFTForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageDFTForm(TPageHost *AHost, QWidget *AParent = nullptr);
};
