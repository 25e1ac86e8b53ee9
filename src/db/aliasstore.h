#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "dberror.h"

namespace chronodex::db {

struct Alias {
    QString name;
    QString driver;      // "PARADOX" for the data folder, "DBASE" for the export folder
    QStringList params;  // parameter lines: "PATH=/srv/chronodex/data"
};

// The aliases of an installation, kept in its settings file. Names are compared exactly:
// "qta" is not "QTA". Changes stay in memory until save().
class AliasStore {
public:
    explicit AliasStore(QString settingsFile);

    // Reads the aliases from the settings file; a missing file holds none.
    DbError load();
    // Writes them back: the file is replaced atomically under a lock, so that two programs
    // saving at once never leave a broken file.
    DbError save();

    QStringList names() const;
    bool exists(const QString& name) const;
    QString driver(const QString& name) const;
    QStringList params(const QString& name) const;
    // The folder of an alias: its first parameter line with every "PATH=" removed, in any case.
    QString path(const QString& name) const;

    void addStandardAlias(const QString& name, const QString& folder, const QString& driver);
    // Changes an existing alias's parameter lines; false when there is no such alias.
    bool modifyAlias(const QString& name, const QStringList& params);

    const QString& settingsFile() const { return m_file; }

private:
    const Alias* find(const QString& name) const;

    QString m_file;
    QList<Alias> m_aliases;
};

// "PATH=/data" -> "/data": every "PATH=" removed without regard to case.
QString stripPathParameter(const QString& line);

}  // namespace chronodex::db
