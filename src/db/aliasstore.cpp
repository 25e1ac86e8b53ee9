#include "aliasstore.h"

#include "enginemessages.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace chronodex::db {

QString stripPathParameter(const QString& line) {
    QString out = line;
    out.remove(QStringLiteral("PATH="), Qt::CaseInsensitive);
    return out;
}

AliasStore::AliasStore(QString settingsFile) : m_file(std::move(settingsFile)) {}

DbError AliasStore::load() {
    m_aliases.clear();
    QSettings ini(m_file, QSettings::IniFormat);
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
    ini.sync();  // QSettings writes a temporary file under a lock file, then renames it
    if (ini.status() != QSettings::NoError)
        return {DbError::Code::StoreFailure, messages::cannotWriteSettings(m_file)};
    return {};
}

const Alias* AliasStore::find(const QString& name) const {
    for (const Alias& a : m_aliases)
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
    m_aliases.append({name, driver, {QStringLiteral("PATH=") + folder}});
}

bool AliasStore::modifyAlias(const QString& name, const QStringList& params) {
    for (Alias& a : m_aliases) {
        if (a.name == name) {
            a.params = params;
            return true;
        }
    }
    return false;
}

}  // namespace chronodex::db
