#pragma once
// TZurListDocument: the device list as the user's document - its ".zur"
// file name, the modified flag, and the commands of the list menu (open,
// save, save as, close, add, edit, remove) with their questions. The
// questions go through TZurListQuestions, which the main window answers
// with its dialogs and tests with a script; the window shows the list and
// follows the document through its signals. A file that is refused as a
// device list never becomes the document's file, so no later save can
// write over it. Used on the user-interface thread only.

#include "base/DialogRequests.h"
#include "devices/ZurList.h"

#include <QObject>
#include <QString>

class TZurListQuestions
{
public:
    virtual ~TZurListQuestions() = default;
    virtual void ShowErrorMessage(const QString &AText) = 0;
    virtual bool AskOkCancel(const QString &AText) = 0;
    virtual TAskResult AskYesNoCancel(const QString &AText) = 0;
    // The chosen file name, empty when cancelled.
    virtual QString OpenFileName(const TFileDialogRequest &ARequest) = 0;
    virtual QString SaveFileName(const TFileDialogRequest &ARequest) = 0;
    // The connection dialog; AObj changes only on OK.
    virtual bool EditZURObj(TQALObj &AObj) = 0;
};

class TZurListDocument : public QObject
{
    Q_OBJECT
public:
    enum TLoadResult { lrLoaded, lrMissing, lrRefused };

    explicit TZurListDocument(TZurListQuestions &AQuestions, QObject *AParent = nullptr);

    TQALList &List() { return FList; }
    const TQALList &List() const { return FList; }
    QString FileName() const { return FFileName; }
    bool Modified() const { return FModified; }
    // "Seznam elektroměrů" while unnamed, else "Seznam (<file base name>)".
    QString Caption() const;

    // Reads AFileName and adopts it as the document's file on success only;
    // a refused file is reported and leaves list and name as they were.
    TLoadResult Load(const QString &AFileName);
    // The list named by the last run: a missing file keeps its name (saving
    // creates it), a refused one leaves the document unnamed.
    void LoadRemembered(const QString &AFileName);

    // Asks whether to save a modified list; true when the caller may go on.
    bool SaveQuestion();
    void Open();
    bool Save();
    void SaveAs();
    // After the save question; true when the list was closed.
    bool Close();
    // The entry dialog on a copy of ASelectedRow's entry (a new entry when
    // none); the copy is appended on OK. The new row, or -1.
    int Add(int ASelectedRow);
    bool Edit(int ARow);
    // After the user confirmed; true when removed.
    bool Remove(int ARow);
    // Entries appended to List() by someone else (the bus scan): marks the
    // list modified and tells the views.
    void EntriesAppended();

signals:
    // The list was replaced by a file's content.
    void Reloaded();
    // Entries were added, edited or removed, or the list was emptied.
    void EntriesChanged();
    // The file name or the modified flag changed.
    void StateChanged();

private:
    void SetState(const QString &AFileName, bool AModified);

    TZurListQuestions &FQuestions;
    TQALList FList;
    QString FFileName;
    bool FModified = false;
};
