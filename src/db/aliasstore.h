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
// "qta" is not "QTA". Changes stay in memory until save(), which applies them to the file as it
// stands then, so that programs changing aliases at the same time keep each other's changes.
class AliasStore {
public:
    explicit AliasStore(QString settingsFile);

    // Reads the aliases from the settings file; a missing file holds none.
    DbError load();
    // Applies the changes made since the last load or save to the file: under the settings
    // file's write lock it reads the aliases again, makes the changes on what it read and
    // replaces the file atomically. Afterwards the store holds what the file holds.
    DbError save();

    QStringList names() const;
    bool exists(const QString& name) const;
    QString driver(const QString& name) const;
    QStringList params(const QString& name) const;
    // The folder of an alias: its first parameter line with every "PATH=" removed, in any case.
    // For an alias of a server store (driver POSTGRESQL), the store's address (StoreAddress).
    QString path(const QString& name) const;
    // The store of an alias as Database::open takes it; an alias of a server store whose lines
    // are refused (a password, an unknown option) gives the error that says why.
    DbError storeLocation(const QString& name, QString* out) const;
    // Points an alias at a server store: driver POSTGRESQL and its parameter lines. An alias of
    // that name is added when missing.
    void setServerAlias(const QString& name, const QStringList& params);
    // Points an alias at a folder: an existing alias keeps its driver unless it named a server
    // store, which becomes `driver`; a missing one is added with `driver`.
    void setFolderAlias(const QString& name, const QString& folder, const QString& driver);
    bool isServerAlias(const QString& name) const;

    // Adds an alias; one of that name that another program added meanwhile takes its driver and
    // folder when saved.
    void addStandardAlias(const QString& name, const QString& folder, const QString& driver);
    // Changes an existing alias's parameter lines; false when there is no such alias.
    bool modifyAlias(const QString& name, const QStringList& params);

    const QString& settingsFile() const { return m_file; }

    // What keeps a text from being an alias's name (empty when nothing does), in French: a name
    // is not empty and holds no control character (a line break would split the settings file's
    // line) nor a character that the file cannot keep as it is (an unpaired surrogate, U+FFFD,
    // which stands for bytes that were no text). The same for a folder or a driver, which may not
    // be empty either and go into the alias's parameter lines.
    static QString nameProblem(const QString& name);
    static QString valueProblem(const QString& what, const QString& value);

private:
    const Alias* find(const QString& name) const;
    Alias* find(const QString& name);
    DbError read();
    struct Change {
        Alias alias;
        bool add = false;  // false: a change of an existing alias's parameter lines
    };
    void apply(const Change& change);

    QString m_file;
    QList<Alias> m_aliases;
    // The aliases added or changed since the last load or save, in order.
    QList<Change> m_changes;
};

// "PATH=/data" -> "/data": every "PATH=" removed without regard to case.
QString stripPathParameter(const QString& line);

}  // namespace chronodex::db
