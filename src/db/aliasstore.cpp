#include "aliasstore.h"

#include "enginemessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "installationsettings.h"

namespace chronodex::db {

QString stripPathParameter(const QString& line) {
    QString out = line;
    out.remove(QStringLiteral("PATH="), Qt::CaseInsensitive);
    return out;
}

AliasStore::AliasStore(QString settingsFile) : m_file(std::move(settingsFile)) {}

DbError AliasStore::load() {
    m_changes.clear();
    return read();
}

DbError AliasStore::read() {
    m_aliases.clear();
    // QSettings keeps a copy of a file it has read and trusts it while the file's size and
    // millisecond time stay the same, which two quick writers can both leave unchanged. The file
    // is therefore read through a copy of its own, so what is read is what the file holds now.
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("settings.ini"));
    if (QFileInfo::exists(m_file) && (!copyDir.isValid() || !QFile::copy(m_file, copy)))
        return {DbError::Code::StoreFailure, messages::cannotReadSettings(m_file)};
    QSettings ini(QFileInfo::exists(copy) ? copy : m_file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return {DbError::Code::StoreFailure, messages::cannotReadSettings(m_file)};
    const int n = ini.beginReadArray(QStringLiteral("Aliases"));
    for (int i = 0; i < n; ++i) {
        ini.setArrayIndex(i);
        Alias a{ini.value(QStringLiteral("Name")).toString(), ini.value(QStringLiteral("Driver")).toString(),
                ini.value(QStringLiteral("Params")).toStringList()};
        if (!a.name.isEmpty())
            m_aliases.append(a);
    }
    ini.endArray();
    return {};
}

DbError AliasStore::save() {
    const QFileInfo info(m_file);
    if (!QDir().mkpath(info.absolutePath()))
        return {DbError::Code::StoreFailure, messages::cannotCreateSettingsFolder(m_file)};
    SettingsFileLock lock(m_file);
    if (DbError e = lock.acquire())
        return e;
    // What this program read earlier may be out of date: the changes go onto the file as it is now.
    if (DbError e = read())
        return e;
    for (const Change& change : std::as_const(m_changes))
        apply(change);
    QSettings ini(m_file, QSettings::IniFormat);
    ini.remove(QStringLiteral("Aliases"));
    ini.beginWriteArray(QStringLiteral("Aliases"), int(m_aliases.size()));
    for (int i = 0; i < m_aliases.size(); ++i) {
        ini.setArrayIndex(i);
        ini.setValue(QStringLiteral("Name"), m_aliases[i].name);
        ini.setValue(QStringLiteral("Driver"), m_aliases[i].driver);
        ini.setValue(QStringLiteral("Params"), m_aliases[i].params);
    }
    ini.endArray();
    ini.sync();  // QSettings writes a temporary file, then renames it over the settings file
    if (ini.status() != QSettings::NoError)
        return {DbError::Code::StoreFailure, messages::cannotWriteSettings(m_file)};
    m_changes.clear();
    return {};
}

// An added alias that another program added meanwhile takes this program's driver and folder;
// a changed alias that another program removed meanwhile is not made again.
void AliasStore::apply(const Change& change) {
    if (Alias* a = find(change.alias.name)) {
        if (change.add)
            a->driver = change.alias.driver;
        a->params = change.alias.params;
    } else if (change.add) {
        m_aliases.append(change.alias);
    }
}

const Alias* AliasStore::find(const QString& name) const {
    for (const Alias& a : m_aliases)
        if (a.name == name)
            return &a;
    return nullptr;
}

Alias* AliasStore::find(const QString& name) {
    for (Alias& a : m_aliases)
        if (a.name == name)
            return &a;
    return nullptr;
}

QStringList AliasStore::names() const {
    QStringList out;
    for (const Alias& a : m_aliases)
        out.append(a.name);
    return out;
}

bool AliasStore::exists(const QString& name) const {
    return find(name) != nullptr;
}

QString AliasStore::driver(const QString& name) const {
    const Alias* a = find(name);
    return a ? a->driver : QString();
}

QStringList AliasStore::params(const QString& name) const {
    const Alias* a = find(name);
    return a ? a->params : QStringList();
}

QString AliasStore::path(const QString& name) const {
    const QStringList p = params(name);
    return p.isEmpty() ? QString() : stripPathParameter(p.first());
}

void AliasStore::addStandardAlias(const QString& name, const QString& folder, const QString& driver) {
    const Alias alias{name, driver, {QStringLiteral("PATH=") + folder}};
    m_aliases.append(alias);
    m_changes.append({alias, true});
}

bool AliasStore::modifyAlias(const QString& name, const QStringList& params) {
    Alias* a = find(name);
    if (!a)
        return false;
    a->params = params;
    m_changes.append({{name, a->driver, params}, false});
    return true;
}

}  // namespace chronodex::db
