/*
 * Ties a TQALList to a file name and a modified flag, and runs the list menu's commands, asking
 * every question through TZurListQuestions. Commands that change entries set FModified and emit
 * EntriesChanged, then StateChanged. Name and flag changes go through SetState or Load, which emit
 * StateChanged. SaveQuestion guards Open and Close, and Save asks for a name only while the
 * document is unnamed.
 */
#include "devices/ZurListDocument.h"

#include <QFileInfo>

namespace {

const char *const kListFilter =
    QT_TRANSLATE_NOOP("TZurListDocument", "Seznam elektroměrů (*.zur);;Všechny soubory (*.*)");
const char *const kSaveTitle = QT_TRANSLATE_NOOP("TZurListDocument", "Uložit seznam elektroměrů");

} // namespace

TZurListDocument::TZurListDocument(TZurListQuestions &AQuestions, QObject *AParent)
    : QObject(AParent),
      FQuestions(AQuestions)
{
}

QString TZurListDocument::Caption() const
{
    // "/data/hala.zur" gives "Seznam (hala)"; completeBaseName drops only the last suffix, so
    // "a.b.zur" gives "a.b".
    return FFileName.isEmpty() ? tr("Seznam elektroměrů")
                               : tr("Seznam (%1)").arg(QFileInfo(FFileName).completeBaseName());
}

void TZurListDocument::SetState(const QString &AFileName, bool AModified)
{
    FFileName = AFileName;
    FModified = AModified;
    // Emitted on every call, even when nothing changed.
    emit StateChanged();
}

TZurListDocument::TLoadResult TZurListDocument::Load(const QString &AFileName)
{
    // An empty or absent name is not an error: nothing is shown, and the caller decides whether to
    // adopt the name.
    if (AFileName.isEmpty() || !QFileInfo::exists(AFileName))
        return lrMissing;
    try {
        FList.LoadFromFile(AFileName);
    } catch (const std::exception &e) {
        FQuestions.ShowErrorMessage(QString::fromUtf8(e.what()));
        return lrRefused;
    }
    FFileName = AFileName;
    FModified = false;
    emit Reloaded();
    emit StateChanged();
    return lrLoaded;
}

void TZurListDocument::LoadRemembered(const QString &AFileName)
{
    if (Load(AFileName) == lrMissing)
        SetState(AFileName, FModified);
}

bool TZurListDocument::SaveQuestion()
{
    if (!FModified)
        return true;
    switch (FQuestions.AskYesNoCancel(tr("Seznam elektroměrů byl pozměněn. Chcete tyto změny uložit?"))) {
    case arYes:
        Save();
        break;
    case arNo:
        SetState(FFileName, false);
        break;
    default:
        break;
    }
    // Yes saves, and a failed or cancelled save leaves the flag set. No clears the flag without
    // touching the list, and Cancel leaves it set. Reading the flag afterwards answers all three
    // cases.
    return !FModified;
}

void TZurListDocument::Open()
{
    if (!SaveQuestion())
        return;
    const QString folder = FFileName.isEmpty() ? QString() : QFileInfo(FFileName).absolutePath();
    const QString file = FQuestions.OpenFileName(
        {tr("Otevřít seznam elektroměrů"), tr(kListFilter), QStringLiteral("zur"), folder, QString(), false});
    if (file.isEmpty())
        return;
    // The chosen name becomes the list's file only when the file was read as
    // a device list: a refused file (any JSON picked by mistake) must never
    // be the target of the next "Uložit". A file that does not exist yet
    // names the list, which the next save creates.
    if (Load(file) == lrMissing)
        SetState(file, FModified);
}

bool TZurListDocument::Save()
{
    QString file = FFileName;
    if (file.isEmpty()) {
        file = FQuestions.SaveFileName(
            {tr(kSaveTitle), tr(kListFilter), QStringLiteral("zur"), QString(), QString(), true});
        if (file.isEmpty())
            return false;
        // The chosen name is adopted before writing, so a failed write leaves the document named
        // by it but still modified.
        SetState(file, FModified);
    }
    try {
        FList.SaveToFile(file);
    } catch (const std::exception &e) {
        FQuestions.ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
    SetState(file, false);
    return true;
}

void TZurListDocument::SaveAs()
{
    const QString file =
        FQuestions.SaveFileName({tr(kSaveTitle), tr(kListFilter), QStringLiteral("zur"),
                                 FFileName.isEmpty() ? QString() : QFileInfo(FFileName).absolutePath(),
                                 QFileInfo(FFileName).fileName(), true});
    if (file.isEmpty())
        return;
    // The new name is kept even if the save then fails.
    SetState(file, FModified);
    Save();
}

bool TZurListDocument::Close()
{
    if (!SaveQuestion())
        return false;
    FList.Clear();
    emit EntriesChanged();
    SetState(QString(), false);
    return true;
}

int TZurListDocument::Add(int ASelectedRow)
{
    TQALObj entry;
    // A row outside the list leaves the new-entry values.
    if (ASelectedRow >= 0 && ASelectedRow < FList.Count())
        entry.Assign(&FList.Items(ASelectedRow));
    // The dialog edits a copy; the list gets the entry only on OK, so a
    // cancelled dialog leaves no trace.
    if (!FQuestions.EditZURObj(entry))
        return -1;
    FList.Insert()->Assign(&entry);
    FModified = true;
    emit EntriesChanged();
    emit StateChanged();
    // The appended row is the last one: with three entries before, this gives 3.
    return FList.Count() - 1;
}

bool TZurListDocument::Edit(int ARow)
{
    // Edits the stored entry in place; the dialog changes it only on OK.
    if (ARow < 0 || ARow >= FList.Count() || !FQuestions.EditZURObj(FList.Items(ARow)))
        return false;
    FModified = true;
    emit EntriesChanged();
    emit StateChanged();
    return true;
}

bool TZurListDocument::Remove(int ARow)
{
    if (ARow < 0 || ARow >= FList.Count())
        return false;
    if (!FQuestions.AskOkCancel(tr("Odstranit ze seznamu elektroměr \"%1\"?").arg(FList.Captions(ARow))))
        return false;
    FList.Delete(ARow);
    FModified = true;
    emit EntriesChanged();
    emit StateChanged();
    return true;
}

void TZurListDocument::EntriesAppended()
{
    FModified = true;
    emit EntriesChanged();
    emit StateChanged();
}
