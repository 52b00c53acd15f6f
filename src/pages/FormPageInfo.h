#pragma once
// TPageInfoForm: the "Info" page: the meter's identity from its factory
// configuration, the state of its storage card, and a warning when the
// meter speaks a newer protocol than this program knows. UI thread only.

#include "app/FormPageZur.h"

class QLabel;
class QLineEdit;

// Web address of the maker's product page for the meter; deployment data.
inline constexpr const char *kDUR207ProductURL = "https://www.rezodiz.cz/dur207";

class TPageInfoForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageInfoForm(TPageHost *AHost, QWidget *AParent = nullptr);

    void ClearValues() override;
    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void on_zur_read_config_factory(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                    const TDUR207_config_factory &Adata, bool ACompatibleVersion) override;
    void on_zur_read_storage_info(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                  const TDUR207_storage_info &Adata) override;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QLineEdit *AddField(class QGridLayout &AGrid, const QString &ACaption, const char *AName);

    QLabel *LIncompatible;
    QLabel *LDUR207URL;
    QLineEdit *EProductText;
    QLineEdit *EVendor;
    QLineEdit *EProductCode;
    QLineEdit *EVerFW;
    QLineEdit *EVerProto;
    QLineEdit *EVerHW;
    QLineEdit *ESN;
    QLineEdit *EUN;
    QLineEdit *EIN;
    QLineEdit *EStorageStatus;
    QLineEdit *EStorageSize;
    QLineEdit *EStorageFree;
    QLineEdit *EStorageFileCount;
};
