/*
 * Scripting calls such as Error, OkCancel or SaveFile chain on one object and queue answers in
 * FScript through Push. Every TDialogProvider override funnels into Take, which first appends the
 * kind and text to Calls and then hands back the front answer only when its kind matches, so Calls
 * also lists mismatched dialogs. The file overrides also keep each request in FileRequests, and
 * SaveFileChoice records the filter that the code under test preselected. After a run, Remaining
 * tells whether every scripted answer was used, and Texts lists the texts shown for one kind.
 */
#pragma once
// TRecordingDialogs: the dialog provider of GUI tests. A test scripts the
// questions it expects, in order, with their answers; every call is recorded
// (kind and text). A call that was not scripted, or of another kind than the
// next scripted one, fails the test at once and is answered with "Cancel",
// so an unexpected box never blocks a test run.

#include "app/FormDialogs.h"
#include "devices/ZurList.h"

#include <QList>
#include <QString>
#include <QTest>

#include <deque>
#include <functional>

class TRecordingDialogs : public TDialogProvider
{
public:
    struct TCall
    {
        QString Kind; // "error", "info", "okcancel", "yesnocancel", "open", "save", "pin", "newpin", "edit", "color"
        QString Text; // message text or dialog title
    };

    struct TAnswer
    {
        // Ok defaults to true, and the other answer fields keep their defaults until the scripting
        // method sets them.
        static TAnswer Make(const QString &AKind, bool AOk = true)
        {
            TAnswer a;
            a.Kind = AKind;
            a.Ok = AOk;
            return a;
        }
        QString Kind;
        bool Ok = true;
        TAskResult Ask = arCancel;
        QString File;
        QString Filter; // of a save dialog; empty: the preselected one stays
        uint32_t Pin = 0;
        uint32_t NewPin = 0;
        std::function<void(TQALObj &)> Edit;
        QColor Color;
    };

    QList<TCall> Calls;
    QList<TFileDialogRequest> FileRequests;
    QStringList SelectedFilters; // preselected filters of SaveFileChoice, in order

    // Scripting, in the order the questions come.
    TRecordingDialogs &Error() { return Push(TAnswer::Make(QStringLiteral("error"))); }
    TRecordingDialogs &Info() { return Push(TAnswer::Make(QStringLiteral("info"))); }
    TRecordingDialogs &OkCancel(bool AOk) { return Push(TAnswer::Make(QStringLiteral("okcancel"), AOk)); }
    TRecordingDialogs &YesNoCancel(TAskResult AResult)
    {
        TAnswer a = TAnswer::Make(QStringLiteral("yesnocancel"));
        a.Ask = AResult;
        return Push(a);
    }
    TRecordingDialogs &OpenFile(const QString &AFile) { return File(QStringLiteral("open"), AFile); }
    TRecordingDialogs &SaveFile(const QString &AFile, const QString &AFilter = QString())
    {
        File(QStringLiteral("save"), AFile);
        // The filter goes onto the answer that File has just queued at the back of the script.
        FScript.back().Filter = AFilter;
        return *this;
    }
    TRecordingDialogs &Pin(bool AOk, uint32_t APin = 0)
    {
        TAnswer a = TAnswer::Make(QStringLiteral("pin"), AOk);
        a.Pin = APin;
        return Push(a);
    }
    TRecordingDialogs &EditZur(bool AOk, std::function<void(TQALObj &)> AEdit = {})
    {
        TAnswer a = TAnswer::Make(QStringLiteral("edit"), AOk);
        a.Edit = std::move(AEdit);
        return Push(a);
    }

    // A non-zero count after a test means that some scripted answers were never asked for.
    int Remaining() const { return int(FScript.size()); }
    QStringList Texts(const QString &AKind) const
    {
        QStringList t;
        for (const TCall &c : Calls)
            if (c.Kind == AKind)
                t << c.Text;
        return t;
    }

    // TDialogProvider.
    void ShowErrorMessage(QWidget *, const QString &AText) override
    {
        // A blank error text is neither recorded nor matched against the script.
        if (!AText.trimmed().isEmpty())
            Take(QStringLiteral("error"), AText);
    }
    void ShowInfoMessage(QWidget *, const QString &AText) override { Take(QStringLiteral("info"), AText); }
    bool AskOkCancel(QWidget *, const QString &AText) override
    {
        const TAnswer a = Take(QStringLiteral("okcancel"), AText);
        // An unexpected call comes back with kind unexpected and Ok false, so both checks give
        // false.
        return a.Kind == QStringLiteral("okcancel") && a.Ok;
    }
    TAskResult AskYesNoCancel(QWidget *, const QString &AText) override
    {
        // An unexpected call returns arCancel, the default Ask of TAnswer.
        return Take(QStringLiteral("yesnocancel"), AText).Ask;
    }
    QString OpenFileName(QWidget *, const TFileDialogRequest &ARequest) override
    {
        FileRequests << ARequest;
        return Take(QStringLiteral("open"), ARequest.Title).File;
    }
    QString SaveFileName(QWidget *, const TFileDialogRequest &ARequest) override
    {
        FileRequests << ARequest;
        return Take(QStringLiteral("save"), ARequest.Title).File;
    }
    TSaveFileChoice SaveFileChoice(QWidget *, const TFileDialogRequest &ARequest, const QString &ASelectedFilter) override
    {
        FileRequests << ARequest;
        SelectedFilters << ASelectedFilter;
        const TAnswer a = Take(QStringLiteral("save"), ARequest.Title);
        // An empty scripted filter keeps the one the caller preselected.
        return {a.File, a.Filter.isEmpty() ? ASelectedFilter : a.Filter};
    }
    bool AskPIN(QWidget *, uint32_t &APIN) override
    {
        const TAnswer a = Take(QStringLiteral("pin"), QString());
        if (a.Kind != QStringLiteral("pin") || !a.Ok)
            return false;
        APIN = a.Pin;
        return true;
    }
    bool AskNewPIN(QWidget *, uint32_t &APIN, uint32_t &ANewPIN) override
    {
        const TAnswer a = Take(QStringLiteral("newpin"), QString());
        if (a.Kind != QStringLiteral("newpin") || !a.Ok)
            return false;
        APIN = a.Pin;
        ANewPIN = a.NewPin;
        return true;
    }
    bool EditZURObj(QWidget *, TQALObj &AObj) override
    {
        // The recorded text is the object's caption; the scripted edit, if there is one, changes
        // the object before true is returned.
        const TAnswer a = Take(QStringLiteral("edit"), AObj.Caption);
        if (a.Kind != QStringLiteral("edit") || !a.Ok)
            return false;
        if (a.Edit)
            a.Edit(AObj);
        return true;
    }
    bool PickColor(QWidget *, QColor &AColor) override
    {
        const TAnswer a = Take(QStringLiteral("color"), QString());
        if (a.Kind != QStringLiteral("color") || !a.Ok)
            return false;
        AColor = a.Color;
        return true;
    }

private:
    TRecordingDialogs &File(const QString &AKind, const QString &AFile)
    {
        // A file answer with an empty name counts as cancelled.
        TAnswer a = TAnswer::Make(AKind, !AFile.isEmpty());
        a.File = AFile;
        return Push(a);
    }
    TRecordingDialogs &Push(const TAnswer &AAnswer)
    {
        FScript.push_back(AAnswer);
        return *this;
    }
    TAnswer Take(const QString &AKind, const QString &AText)
    {
        Calls << TCall{AKind, AText};
        // On a mismatch, the front answer stays queued, so a later call of the right kind still
        // gets it. qFail only marks the test failed and returns, so the caller goes on with a
        // refusing answer.
        if (FScript.empty() || FScript.front().Kind != AKind) {
            const QString expected = FScript.empty() ? QStringLiteral("nothing") : FScript.front().Kind;
            QTest::qFail(qPrintable(QStringLiteral("unexpected %1 dialog \"%2\" (expected %3)")
                                        .arg(AKind, AText, expected)),
                         __FILE__, __LINE__);
            TAnswer cancel = TAnswer::Make(QStringLiteral("unexpected"), false);
            return cancel;
        }
        // Answers are taken strictly from the front, so the script order must match the order in
        // which the code asks.
        TAnswer a = FScript.front();
        FScript.pop_front();
        return a;
    }

    std::deque<TAnswer> FScript;
};
