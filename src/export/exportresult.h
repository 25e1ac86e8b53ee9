#pragma once

#include <QString>
#include <QStringList>

namespace chronodex::exporting {

// The system's own texts for the two failures every export can meet. They are fixed French
// texts and do not follow the language table.
inline const QString kPathErrorText = QStringLiteral("Erreur de chemin pour le fichier de données");
inline const QString kCreateErrorText = QStringLiteral("Erreur de création de fichier de données");
// A stopped export: nothing written, the files from before kept.
inline const QString kStoppedText = QStringLiteral(
    "L'exportation a été arrêtée avant la fin : aucun fichier n'a été écrit, les fichiers "
    "d'une exportation précédente restent tels quels.");

// What an export did: the files it wrote and its result lines, or why it stopped.
struct ExportResult {
    QString error;   // the text shown to the user; empty when the export succeeded
    QString detail;  // what was wrong: the path, the data engine's message
    QStringList files;
    QStringList checksums;  // the SHA-256 of each file, in the order of files
    QStringList summary;
    int rows = 0;          // records written (the Sage table's rows; lines of the text files)
    bool stopped = false;  // asked to stop: nothing was written

    bool ok() const { return error.isEmpty(); }
    static ExportResult failure(const QString& error, const QString& detail) {
        ExportResult r;
        r.error = error;
        r.detail = detail;
        return r;
    }
    static ExportResult stoppedBeforeTheEnd() {
        ExportResult r = failure(kStoppedText, {});
        r.stopped = true;
        return r;
    }
};

}  // namespace chronodex::exporting
