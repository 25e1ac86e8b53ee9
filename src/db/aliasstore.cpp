/*
 * Keeps the aliases in memory together with a list of changes not yet saved. Each setter updates
 * the memory list at once, so lookups see the new value, and also records a change. save() reads
 * the file again, replays the recorded changes in order on what it found and writes the whole
 * array back. Lookups go through find(), and an alias resolves either to a folder or to a server
 * address, depending on its driver. The text checks are static and the setters do not call them,
 * so callers check names and values first.
 */
#include "aliasstore.h"

#include "enginemessages.h"

#include <QSettings>

#include <optional>

#include "installationsettings.h"
#include "storeaddress.h"

namespace chronodex::db {

QString stripPathParameter(const QString& line) {
    QString out = line;
    out.remove(QStringLiteral("PATH="), Qt::CaseInsensitive);
    return out;
}

namespace {
// The first character of `text` that the settings file cannot keep in one line as it is.
std::optional<char32_t> unkeptCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair, such as D83D DE00 for U+1F600, is one character outside the 16-bit range:
        // both halves are skipped so that neither is taken for a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        // Tab (0x09) and line feed (0x0a) fall under the first range; the no-break space 0xa0 is
        // just past the second and passes. A surrogate that gets this far has no partner.
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || c.isSurrogate() || u == 0xfffd || u == 0xfeff)
            return u;
    }
    return std::nullopt;
}
}  // namespace

QString AliasStore::nameProblem(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("le nom d'un alias ne peut pas être vide");
    // The message stays on one line: the name's line breaks are shown as \n and \r.
    QString shown = name;
    // Only the displayed copy is escaped; the check below still gets the raw name and so finds the
    // real line break.
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return valueProblem(QStringLiteral("le nom d'alias « %1 »").arg(shown), name);
}

QString AliasStore::valueProblem(const QString& what, const QString& value) {
    if (value.isEmpty())
        return QStringLiteral("%1 ne peut pas être vide").arg(what);
    // A line feed is reported as U+000A, padded to four digits. Both texts go into one arg() call,
    // so a "%2" inside the name is not taken for a placeholder.
    if (const std::optional<char32_t> c = unkeptCharacter(value))
        return QStringLiteral(
                   "%1 contient le caractère de code %2 (un saut de ligne ou un autre caractère de "
                   "contrôle) que le fichier de configuration ne peut garder")
            .arg(what, QStringLiteral("U+%1").arg(uint(*c), 4, 16, QLatin1Char('0')).toUpper());
    return {};
}

AliasStore::AliasStore(QString settingsFile) : m_file(std::move(settingsFile)) {}

DbError AliasStore::load() {
    // Unsaved changes are dropped before reading, whether or not the read succeeds.
    m_changes.clear();
    return read();
}

namespace {
QList<Alias> aliasesIn(QSettings& in) {
    QList<Alias> out;
    const int n = in.beginReadArray(QStringLiteral("Aliases"));
    for (int i = 0; i < n; ++i) {
        in.setArrayIndex(i);
        Alias a{in.value(QStringLiteral("Name")).toString(), in.value(QStringLiteral("Driver")).toString(),
                in.value(QStringLiteral("Params")).toStringList()};
        // An entry without a name is skipped, and since save() writes back only what was read
        // here, it also disappears from the file at the next save.
        if (!a.name.isEmpty())
            out.append(a);
    }
    in.endArray();
    return out;
}

void writeAliases(QSettings& ini, const QList<Alias>& aliases) {
    // The old array goes first: writing two entries over three would otherwise leave the third
    // one's keys in the file.
    ini.remove(QStringLiteral("Aliases"));
    ini.beginWriteArray(QStringLiteral("Aliases"), int(aliases.size()));
    for (int i = 0; i < aliases.size(); ++i) {
        ini.setArrayIndex(i);
        ini.setValue(QStringLiteral("Name"), aliases[i].name);
        ini.setValue(QStringLiteral("Driver"), aliases[i].driver);
        ini.setValue(QStringLiteral("Params"), aliases[i].params);
    }
    ini.endArray();
}
}  // namespace

DbError AliasStore::read() {
    // Emptied first, so that aliases of an earlier read do not linger if the callback is not run.
    m_aliases.clear();
    return readSettingsFile(m_file, [this](QSettings& ini) { m_aliases = aliasesIn(ini); });
}

DbError AliasStore::save() {
    // What this program read earlier may be out of date: the changes go onto the file as it is now.
    const DbError e = changeSettingsFile(m_file, [this](QSettings& ini) {
        m_aliases = aliasesIn(ini);
        // Order matters: an alias added and then modified must exist before its new lines are
        // applied.
        for (const Change& change : std::as_const(m_changes))
            apply(change);
        writeAliases(ini, m_aliases);
    });
    // After a failure the changes stay recorded, and the next save() replays them on a fresh read
    // of the file.
    if (!e)
        m_changes.clear();
    return e;
}

// An added alias that another program added meanwhile takes this program's driver and folder;
// a changed alias that another program removed meanwhile is not made again.
void AliasStore::apply(const Change& change) {
    if (Alias* a = find(change.alias.name)) {
        // For a change of lines only, the driver found in the file stays, even if it differs from
        // the one recorded.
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

// The pointer leads into m_aliases, so it must not be kept across an append or a new read.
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
    QString location;
    // A server alias whose lines are refused gives an empty path, the same as an unknown name;
    // storeLocation() is the one that returns the error.
    if (driver(name).compare(QLatin1String(StoreAddress::kServerDriver), Qt::CaseInsensitive) == 0)
        return storeLocation(name, &location) ? QString() : location;
    const QStringList p = params(name);
    return p.isEmpty() ? QString() : stripPathParameter(p.first());
}

DbError AliasStore::storeLocation(const QString& name, QString* out) const {
    // An unknown name has an empty driver and so takes this branch: the result is an empty
    // location and no error.
    if (driver(name).compare(QLatin1String(StoreAddress::kServerDriver), Qt::CaseInsensitive) != 0) {
        const QStringList p = params(name);
        *out = p.isEmpty() ? QString() : stripPathParameter(p.first());
        return {};
    }
    StoreAddress address;
    // On an error `out` is left as the caller had it.
    if (DbError e = StoreAddress::fromAliasParams(params(name), &address))
        return e;
    *out = address.text();
    return {};
}

void AliasStore::setServerAlias(const QString& name, const QStringList& params) {
    const Alias alias{name, QLatin1String(StoreAddress::kServerDriver), params};
    if (Alias* a = find(name)) {
        a->driver = alias.driver;
        a->params = params;
    } else {
        m_aliases.append(alias);
    }
    // Added or not, the driver changes with the lines: an "add" change carries both.
    m_changes.append({alias, true});
}

bool AliasStore::isServerAlias(const QString& name) const {
    return driver(name).compare(QLatin1String(StoreAddress::kServerDriver), Qt::CaseInsensitive) == 0;
}

void AliasStore::setFolderAlias(const QString& name, const QString& folder, const QString& driver) {
    if (!exists(name)) {
        addStandardAlias(name, folder, driver);
        return;
    }
    // modifyAlias() records a change of lines only, so a folder alias that another program removed
    // meanwhile is not made again by save().
    if (!isServerAlias(name)) {
        modifyAlias(name, {QStringLiteral("PATH=") + folder});
        return;
    }
    Alias* a = find(name);
    a->driver = driver;
    a->params = {QStringLiteral("PATH=") + folder};
    // Recorded as an add because the driver changes too, and apply() writes the driver only for
    // adds.
    m_changes.append({*a, true});
}

void AliasStore::addStandardAlias(const QString& name, const QString& folder, const QString& driver) {
    const Alias alias{name, driver, {QStringLiteral("PATH=") + folder}};
    // Appends without looking the name up; find() returns the first match, so the name must be new
    // here, as setFolderAlias() makes sure.
    m_aliases.append(alias);
    m_changes.append({alias, true});
}

bool AliasStore::modifyAlias(const QString& name, const QStringList& params) {
    Alias* a = find(name);
    if (!a)
        return false;
    a->params = params;
    // The driver fills the record, but apply() uses only the lines when `add` is false.
    m_changes.append({{name, a->driver, params}, false});
    return true;
}

}  // namespace chronodex::db
