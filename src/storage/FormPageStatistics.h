#pragma once
// TPageStatisticsForm: the "Statistika" page: per-phase extremes and event
// counters with the date-time of their last occurrence, the thresholds the
// counters refer to, and the reset of the statistics in the meter. Each
// date-time is a link that opens the Data page on the P2 day of the event
// with the row's measurement group. Rows and formats come from
// StatisticsRows. Lives on the user-interface thread.

#include "app/FormPageZur.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class TPageStorageForm;

class TPageStatisticsForm : public TPageZurForm
{
    Q_OBJECT
public:
    explicit TPageStatisticsForm(TPageHost *AHost, QWidget *AParent = nullptr);

    void RefreshValues(TPageZurRefreshDataSet &ARefreshData) override;
    void ClearValues() override;
    void onPageEnter() override;
    void on_zur_read_config_user(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                 const TDUR207_config_user &Adata) override;
    void on_zur_read_statistics(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                const TDUR207_statistics &Adata) override;
    void on_zur_read_statistics_dt(uint8_t AID, TMBCBError AErrorCode, const QString &AErrorText,
                                   const TDUR207_statistics_dt &Adata) override;

    // A click on the link of row ARow, phase APhase (0..2).
    void LinkClicked(int ARow, int APhase);
    // "Vynulovat!".
    void ResetStatistics();
    bool ConfigReaded() const { return config_readed; }

    // The page the links open; found in the main window when not set.
    void SetStoragePage(TPageStorageForm *APage) { FStoragePage = APage; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    TPageStorageForm *StoragePage() const;

    struct TRowControls
    {
        QList<QLineEdit *> Values;
        QList<QLabel *> Links;
        QLineEdit *Limit = nullptr;
    };
    QList<TRowControls> FRows;
    QPushButton *FBtnReset = nullptr;
    TPageStorageForm *FStoragePage = nullptr;
    bool config_readed = false;
};
