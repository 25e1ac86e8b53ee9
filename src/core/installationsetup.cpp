/*
 * Sets up an installation in stages: creates the data store and export folder, adds missing
 * language records, fills the demo on request, then registers whichever of the two aliases is
 * missing. Each stage returns its DbError at once, so a failure keeps later stages from starting,
 * and the aliases are touched only after the database has been filled and closed. Progress lines
 * go into the caller's report, which must not be null.
 */
#include "installationsetup.h"

#include <QDir>
#include <QFileInfo>

#include "core/demoinstallation.h"
#include "core/languagerecords.h"
#include "db/database.h"
#include "db/storeaddress.h"
#include "db/table.h"

namespace chronodex::core {

namespace {

// Adds a language record only where its key is absent, so captions already in the table keep their
// text when setup runs again. Both records share one transaction, and an error returns before the
// commit.
db::DbError writeLanguageRecords(db::Database& db) {
    db::Table lang(db, QStringLiteral("Lang.DB"));
    if (db::DbError e = lang.open())
        return e;
    db::Transaction tx(db);
    for (const char* id : {"FR", "EN"}) {
        if (lang.findKey({QString::fromLatin1(id)}))
            continue;
        if (db::DbError e = lang.append())
            return e;
        const bool french = qstrcmp(id, "FR") == 0;
        for (const LanguageText& text : languageTexts())
            if (db::DbError e = lang.setValue(QString::fromLatin1(text.field),
                                              QString::fromUtf8(french ? text.fr : text.en)))
                return e;
        if (db::DbError e = lang.post())
            return e;
    }
    return tx.commit();
}

}  // namespace

db::DbError InstallationSetup::run(db::AliasStore& aliases, QStringList* report) const {
    const bool server = db::Database::isServerStore(dataFolder);
    // Refused before anything is created: the default export folder is derived from the data
    // folder's path, and a server address has none.
    if (server && exportFolder.isEmpty())
        return {db::DbError::Code::StoreFailure,
                QStringLiteral(
                    "Une base de données sur serveur demande un dossier d'exportation (--export DOSSIER).")};
    // A server address is passed on as given; QDir would take it for a relative path.
    const QString data = server ? dataFolder : QDir(dataFolder).absolutePath();
    // Data folder /srv/qta with no export folder gives /srv/qta/export.
    const QString exportDir =
        QDir(exportFolder.isEmpty() ? QDir(data).filePath(QStringLiteral("export")) : exportFolder)
            .absolutePath();
    // The files beside the tables (the demo's punch data files) stay on this machine: in the data
    // folder, or beside the export folder when the tables live on a server.
    const QString filesFolder = server ? QFileInfo(exportDir).absolutePath() : data;
    // Must be asked before createDataFolder(), after which the report could no longer tell old
    // tables from new ones.
    const bool existed = db::Database::holdsStore(data);
    if (db::DbError e = db::Database::createDataFolder(data, exportDir))
        return e;
    const QString where =
        (server ? QStringLiteral("Base de données %1") : QStringLiteral("Dossier de données %1")).arg(data);
    const QString created =
        (server ? QStringLiteral("Base de données %1 créée") : QStringLiteral("Dossier de données %1 créé"))
            .arg(data);
    report->append(existed ? QStringLiteral("%1 : les tables y sont déjà").arg(where) : created);
    report->append(QStringLiteral("Dossier d'exportation %1").arg(exportDir));

    db::Database db;
    if (db::DbError e = db.open(data))
        return e;
    if (db::DbError e = writeLanguageRecords(db))
        return e;
    if (demo) {
        DemoInstallation demoData(today);
        if (db::DbError e = demoData.fill(db, filesFolder, report))
            return e;
    }
    db.close();

    if (db::DbError e = aliases.load())
        return e;
    bool changed = false;
    // An existing alias is kept even if it points elsewhere; setup does not redirect it.
    if (!aliases.exists(QStringLiteral("QTA"))) {
        db::StoreAddress address;
        if (db::DbError e = db::StoreAddress::parse(data, &address))
            return e;
        if (server)
            aliases.setServerAlias(QStringLiteral("QTA"), address.aliasParams());
        else
            aliases.addStandardAlias(QStringLiteral("QTA"), data, QStringLiteral("PARADOX"));
        report->append(QStringLiteral("Alias QTA -> %1").arg(data));
        changed = true;
    }
    if (!aliases.exists(QStringLiteral("QTA Export"))) {
        aliases.addStandardAlias(QStringLiteral("QTA Export"), exportDir, QStringLiteral("DBASE"));
        report->append(QStringLiteral("Alias QTA Export -> %1").arg(exportDir));
        changed = true;
    }
    if (changed)
        return aliases.save();
    return {};
}

}  // namespace chronodex::core
