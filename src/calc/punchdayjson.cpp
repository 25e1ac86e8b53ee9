/*
 * Turns JSON text into the input records of a punch-day calculation, and the state of an engine
 * back into JSON text. On the way in, readInput works from the outside inwards: syntax, top-level
 * keys, variant, then the day, model and card records, whose fields go through a FieldReader; the
 * first fault ends the reading with a French message. On the way out, toJson builds a tree from
 * the engine's working values, results and trail, and writeValue prints it in the key order held
 * by keyOrders. Nothing here runs the calculation: the caller evaluates the engine between the two
 * directions.
 */
#include "calc/punchdayjson.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "calc/punchdayengine.h"

namespace chronodex::calc {

namespace {

// Reads the fields of one record from its JSON object, stopping at the first fault.
class FieldReader {
public:
    // Keeps a reference to the object, not a copy, so the object must outlive the reader. The
    // prefix is the table name that starts the fault messages, as in "day.Out1 : ...".
    FieldReader(const QJsonObject& object, const QString& prefix) : m_object(object), m_prefix(prefix) {}

    // An absent or null key leaves the field at the value it already had, and so does a faulty
    // one; the other typed readers below follow the same rule.
    void time(const char* name, double& field) {
        const QJsonValue v = take(name);
        if (absent(v))
            return;
        // Only strings can be times: a bare number such as 0.5 is refused, even though the field
        // itself is a double.
        const std::optional<double> t = v.isString() ? PunchDayJson::parseTime(v.toString()) : std::nullopt;
        if (!t)
            return fail(name, QStringLiteral("%1 n'est pas une heure (hh:mm ou hh:mm:ss)").arg(shown(v)));
        field = *t;
    }

    void date(const char* name, QDate& field) {
        const QJsonValue v = take(name);
        if (absent(v))
            return;
        const std::optional<QDate> d = v.isString() ? PunchDayJson::parseDate(v.toString()) : std::nullopt;
        if (!d)
            return fail(name, QStringLiteral("%1 n'est pas une date (AAAA-MM-JJ)").arg(shown(v)));
        field = *d;
    }

    void flag(const char* name, bool& field) {
        const QJsonValue v = take(name);
        if (absent(v))
            return;
        if (!v.isBool())
            return fail(name, QStringLiteral("%1 n'est ni true ni false").arg(shown(v)));
        field = v.toBool();
    }

    void longInt(const char* name, qint32& field) {
        const QJsonValue v = take(name);
        if (absent(v))
            return;
        const double d = v.toDouble();
        if (!v.isDouble() || std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0)
            return fail(name, QStringLiteral("%1 n'est pas un nombre entier de 32 bits").arg(shown(v)));
        field = qint32(d);
    }

    void number(const char* name, double& field) {
        const QJsonValue v = take(name);
        if (absent(v))
            return;
        if (!v.isDouble())
            return fail(name, QStringLiteral("%1 n'est pas un nombre").arg(shown(v)));
        field = v.toDouble();
    }

    void text(const char* name, QString& field, int maxLength) {
        const QJsonValue v = take(name);
        if (absent(v))
            return;
        if (!v.isString())
            return fail(name, QStringLiteral("%1 n'est pas un texte").arg(shown(v)));
        // The limit counts UTF-16 units, as QString::size does. Too long a text is refused rather
        // than cut, and an empty one passes.
        if (v.toString().size() > maxLength)
            return fail(name, QStringLiteral("%1 dépasse %2 caractères").arg(shown(v)).arg(maxLength));
        field = v.toString();
    }

    // Fields of the table that the calculation does not read: checked, then dropped.
    void otherTimes(std::initializer_list<const char*> names) {
        // The value lands in a throwaway variable, so a wrong type is still reported and the names
        // still count as known to finish.
        double ignored = 0;
        for (const char* n : names)
            time(n, ignored);
    }
    void otherFlags(std::initializer_list<const char*> names) {
        bool ignored = false;
        for (const char* n : names)
            flag(n, ignored);
    }
    void otherLongs(std::initializer_list<const char*> names) {
        qint32 ignored = 0;
        for (const char* n : names)
            longInt(n, ignored);
    }
    void otherNumbers(std::initializer_list<const char*> names) {
        double ignored = 0;
        for (const char* n : names)
            number(n, ignored);
    }
    void otherText(const char* name, int maxLength) {
        QString ignored;
        text(name, ignored, maxLength);
    }

    // The first fault, or an unknown key.
    QString finish() {
        if (!m_error.isEmpty())
            return m_error;
        // Runs once all the reads are done, since a key becomes known only when a read asks for
        // it. A misspelt name is reported here instead of passing silently as an absent field.
        for (auto it = m_object.begin(); it != m_object.end(); ++it)
            if (!m_known.contains(it.key()))
                return QStringLiteral("%1.%2 : ce n'est pas un champ de cette table").arg(m_prefix, it.key());
        return QString();
    }

private:
    QJsonValue take(const char* name) {
        const QString key = QString::fromLatin1(name);
        // The key is noted before its value is looked at, so an absent field is known as well.
        // After a fault the value returned is Undefined, which the typed readers take as absent:
        // the remaining reads then do nothing, and the caller needs no test between them.
        m_known.insert(key);
        return m_error.isEmpty() ? m_object.value(key) : QJsonValue(QJsonValue::Undefined);
    }

    static bool absent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

    static QString shown(const QJsonValue& v) {
        if (v.isString())
            return QLatin1Char('"') + v.toString() + QLatin1Char('"');
        if (v.isBool())
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        // Seventeen significant digits are enough to tell any two doubles apart, at the price of
        // showing 0.1 as 0.10000000000000001.
        if (v.isDouble())
            return QString::number(v.toDouble(), 'g', 17);
        if (v.isArray())
            return QStringLiteral("un tableau");
        // Callers have already turned away null and undefined values through absent, so an object
        // is the only kind left at this point.
        return QStringLiteral("un objet");
    }

    void fail(const char* name, const QString& message) {
        // The three-argument form of arg replaces all the markers in one pass, so a "%1" inside
        // the quoted input is not taken for a marker.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1.%2 : %3").arg(m_prefix, QLatin1String(name), message);
    }

    const QJsonObject& m_object;
    QString m_prefix;
    QSet<QString> m_known;
    QString m_error;
};

// Lists every key the day table accepts; a new column has to be added here or finish refuses it.
// With several faults, the order of these calls decides which one is reported. On a fault the
// record keeps the fields read before it, so the caller must discard it.
QString readDay(const QJsonObject& o, PunchDayRecord& d) {
    FieldReader r(o, QStringLiteral("day"));
    r.longInt("Num_succ", d.Num_succ);
    r.date("Date_trav", d.Date_trav);
    r.longInt("Succ_rsp", d.Succ_rsp);
    r.longInt("Num_emp", d.Num_emp);
    r.longInt("Num_dep", d.Num_dep);
    r.flag("CProfil_deb", d.CProfil_deb);
    r.flag("CDin_30", d.CDin_30);
    r.flag("CDin_paye", d.CDin_paye);
    r.flag("CDin_paye2", d.CDin_paye2);
    r.text("Deb_arrond", d.Deb_arrond, 1);
    r.text("Fin_arrond", d.Fin_arrond, 1);
    r.longInt("Min_av", d.Min_av);
    r.longInt("Min_ap", d.Min_ap);
    r.longInt("Min_extra", d.Min_extra);
    r.flag("CProfil_fin", d.CProfil_fin);
    r.longInt("Ret_ent_man", d.Ret_ent_man);
    r.longInt("Pcn_manque", d.Pcn_manque);
    r.time("Deb_jour", d.Deb_jour);
    r.time("Out1", d.Out1);
    r.time("In1", d.In1);
    r.time("Out2", d.Out2);
    r.time("In2", d.In2);
    r.time("Out3", d.Out3);
    r.time("In3", d.In3);
    r.time("Out4", d.Out4);
    r.time("In4", d.In4);
    r.time("Out5", d.Out5);
    r.time("In5", d.In5);
    r.time("Fin_jour", d.Fin_jour);
    // These keys may come with an exported row, so they are accepted, but their values do not
    // reach the record.
    r.otherText("Modele", 4);
    r.otherLongs({"Num_car", "Hrs_adj"});
    r.otherFlags({"CExclure"});
    r.otherNumbers({"Hrs_trav", "Hrs_prime"});
    return r.finish();
}

// Follows the same pattern as readDay: stored fields first, then the columns that are only
// checked.
QString readModel(const QJsonObject& o, ModelRecord& m) {
    FieldReader r(o, QStringLiteral("model"));
    r.longInt("Thresh_brk", m.Thresh_brk);
    r.longInt("Thresh_dnr", m.Thresh_dnr);
    r.longInt("Thresh_deb", m.Thresh_deb);
    r.longInt("Thresh_fin", m.Thresh_fin);
    r.longInt("Thresh_fin2", m.Thresh_fin2);
    r.longInt("Thresh_tot", m.Thresh_tot);
    r.longInt("Au_brk", m.Au_brk);
    r.longInt("Au_dnr", m.Au_dnr);
    r.longInt("Au_deb", m.Au_deb);
    r.longInt("Au_fin", m.Au_fin);
    r.longInt("Au_fin2", m.Au_fin2);
    r.longInt("Au_tot", m.Au_tot);
    r.flag("CPs_brk", m.CPs_brk);
    r.flag("CPs_dnr", m.CPs_dnr);
    r.flag("CPs_deb", m.CPs_deb);
    r.time("Dim_deb", m.Dim_deb);
    r.time("Lun_deb", m.Lun_deb);
    r.time("Mar_deb", m.Mar_deb);
    r.time("Mer_deb", m.Mer_deb);
    r.time("Jeu_deb", m.Jeu_deb);
    r.time("Ven_deb", m.Ven_deb);
    r.time("Sam_deb", m.Sam_deb);
    r.time("Dim_fin", m.Dim_fin);
    r.time("Lun_fin", m.Lun_fin);
    r.time("Mar_fin", m.Mar_fin);
    r.time("Mer_fin", m.Mer_fin);
    r.time("Jeu_fin", m.Jeu_fin);
    r.time("Ven_fin", m.Ven_fin);
    r.time("Sam_fin", m.Sam_fin);
    r.number("Dim_prm", m.Dim_prm);
    r.number("Lun_prm", m.Lun_prm);
    r.number("Mar_prm", m.Mar_prm);
    r.number("Mer_prm", m.Mer_prm);
    r.number("Jeu_prm", m.Jeu_prm);
    r.number("Ven_prm", m.Ven_prm);
    r.number("Sam_prm", m.Sam_prm);
    r.time("Deb_emp", m.Deb_emp);
    r.time("Fin_emp", m.Fin_emp);
    r.longInt("Min_pause", m.Min_pause);
    r.flag("CDin_pcn", m.CDin_pcn);
    r.flag("CDeb_pcn", m.CDeb_pcn);
    r.flag("CCal_ret_ent", m.CCal_ret_ent);
    r.flag("CRet_av", m.CRet_av);
    r.flag("CRet_ap", m.CRet_ap);
    r.longInt("M3", m.M3);
    r.longInt("M6", m.M6);
    r.longInt("Din30", m.Din30);
    r.longInt("Din60", m.Din60);
    // Min_av and Min_ap, like Deb_arrond and Fin_arrond below, are stored from the day record; the
    // model's own values are only checked and do not replace them.
    r.otherLongs({"Num_succ", "Min_av", "Min_ap"});
    r.otherText("Model", 4);
    r.otherNumbers({"Hrs_reg"});
    r.otherTimes({"Hrs_nou"});
    r.otherFlags({"CHrs_deb_emp", "CHrs_fin_emp", "CAuthorisation", "CFj_auto", "CImp_except"});
    r.otherText("Deb_arrond", 1);
    r.otherText("Fin_arrond", 1);
    r.otherText("Import_file", 60);
    r.otherText("Import_path", 60);
    return r.finish();
}

// Only the premium flag and the two names are kept. The card's Deb_emp and Fin_emp are checked and
// dropped, while the fields of the same names in the model are stored.
QString readCard(const QJsonObject& o, CardRecord& c) {
    FieldReader r(o, QStringLiteral("card"));
    r.flag("Cprime", c.Cprime);
    r.text("Prenom", c.Prenom, 25);
    r.text("Nom", c.Nom, 25);
    r.otherLongs({"Num_succ", "Num_emp", "Num_car", "Succ_rsp", "Num_dep"});
    r.otherText("Model", 4);
    r.otherText("Function", 25);
    r.otherFlags({"CSuper", "CExclure", "CDin_30", "CDin_paye", "CDin_paye2"});
    r.otherTimes({"Deb_emp", "Fin_emp"});
    r.otherNumbers({"Wkly_OT1_Hrs", "Wkly_OT1_Fact", "Wkly_OT2_Hrs", "Wkly_OT2_Fact", "Hrs_Auto"});
    return r.finish();
}

// A record object under `key`: absent or null means no record.
template <class Record>
std::optional<Record> readOptional(const QJsonObject& root, const char* key,
                                   QString (*read)(const QJsonObject&, Record&), QString* error, bool* ok) {
    // A missing record leaves ok and error untouched, so the caller must set ok to true
    // beforehand. An empty result alone does not tell a missing record from a faulty one; only ok
    // does.
    const QJsonValue v = root.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject()) {
        *error = QStringLiteral("%1 : ce n'est pas un objet JSON").arg(QLatin1String(key));
        *ok = false;
        return std::nullopt;
    }
    // An empty object {} gives a record with its default values, which is not the same as no
    // record. After a field fault the partly filled record is still returned, with ok false, so ok
    // has to be tested before the record is used.
    Record record;
    *error = read(v.toObject(), record);
    *ok = error->isEmpty();
    return record;
}

// An invalid date, such as one that was never set, becomes JSON null rather than an empty string.
QJsonValue dateValue(const QDate& date) {
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

// Keeps the five positions, zeros included, so that an index means the same absence or segment in
// each array of the output.
template <class T>
QJsonArray arrayOf(const std::array<T, 5>& values) {
    QJsonArray array;
    for (T v : values)
        array.append(v);
    return array;
}

// Picks the JSON type from the unit of the entry: a flag becomes true or false, minutes and counts
// become whole numbers, and other units keep the number as it is held.
QJsonValue decidedValue(const TrailEntry& e) {
    switch (e.unit()) {
        case CalcUnit::Flag:
            return e.decided != 0;
        case CalcUnit::Minutes:
        case CalcUnit::Count:
            return qint64(e.decided);
        default:
            return e.decided;
    }
}

// Key order per object, by the key the object sits under ("" for the outermost object, the
// array's key for the objects of an array).
const QHash<QString, QStringList>& keyOrders() {
    // QJsonObject sorts its keys, so without this table the outermost object would print results,
    // trail, working. The table only orders: a name listed here but missing from the object is not
    // printed.
    static const QHash<QString, QStringList> orders = {
        {"", {"working", "results", "trail"}},
        {"working",
         {"effective_start", "punched_start_offset", "start_allowance", "rounded_start", "effective_end",
          "rounded_end", "crosses_midnight", "adjusted_return", "segment", "last_segment", "day_total"}},
        {"results",
         {"worked_hours", "entry_lateness", "break_lateness", "late_absences", "premium_time",
          "premium_hours", "tardiness_record", "hrsdept_record"}},
        {"tardiness_record",
         {"Num_succ", "Num_emp", "Date_ret", "Min_retard", "Num_retard", "Ent_retard", "Pcn_manque",
          "Succ_rsp", "Num_dep", "Prenom", "Nom"}},
        {"hrsdept_record", {"Num_succ", "Date_per", "Num_dept", "Num_emp", "Type", "Num_hrs"}},
        {"trail", {"value", "decided", "shown", "rule"}},
    };
    return orders;
}

// QJsonDocument takes only an array or an object at its root, so the scalar is wrapped in a
// one-element array and the two brackets are cut off: ["Out1"] gives "Out1" with its quotes. Qt
// thus does the escaping and the number formatting, for keys as well as values.
QByteArray scalarText(const QJsonValue& v) {
    const QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// Writes the value from the current position without a leading indent, which the caller has
// already written; level sets the indent of the inner lines and of the closing bracket. At level
// 1, members are indented by four spaces and the closing bracket by two.
void writeValue(QByteArray& out, const QJsonValue& v, const QString& key, int level) {
    const QByteArray indent(2 * (level + 1), ' ');
    const QByteArray closing(2 * level, ' ');
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        QStringList keys = keyOrders().value(key);
        keys.removeIf([&](const QString& k) { return !o.contains(k); });
        // Keys that the table does not list are added after the listed ones, in sorted order, so
        // no member is lost: rule_id of a trail entry is printed after rule this way.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!keys.contains(it.key()))
                keys.append(it.key());
        out += "{\n";
        for (int i = 0; i < keys.size(); ++i) {
            out += indent + scalarText(keys[i]) + ": ";
            writeValue(out, o.value(keys[i]), keys[i], level + 1);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        out += closing + "}";
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        // An array of scalars goes on one line, such as the five segments. For an empty array
        // none_of is true, so it prints as [].
        const bool flat =
            std::none_of(a.begin(), a.end(), [](const QJsonValue& e) { return e.isObject() || e.isArray(); });
        if (flat) {
            QByteArrayList items;
            for (const QJsonValue& e : a)
                items << scalarText(e);
            out += "[" + items.join(", ") + "]";
            return;
        }
        out += "[\n";
        for (int i = 0; i < a.size(); ++i) {
            out += indent;
            // The elements get the key of the array itself, which is how the objects in trail find
            // their key order.
            writeValue(out, a[i], key, level + 1);
            out += i + 1 < a.size() ? ",\n" : "\n";
        }
        out += closing + "]";
    } else {
        out += scalarText(v);
    }
}

}  // namespace

// The text ends with exactly one line break.
QByteArray PunchDayJson::toJsonText(const PunchDayEngine& engine) {
    QByteArray out;
    writeValue(out, toJson(engine), QString(), 0);
    out += "\n";
    return out;
}

// The error pointer is written without a test, so it must not be null. Each refusal returns
// nullopt with a message; on success the message is left empty.
std::optional<CalcInput> PunchDayJson::readInput(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("JSON non valide : %1 à la position %2")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("l'entrée doit être un seul objet JSON");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    // Unknown keys are refused before anything is read. As model and card are optional, a misspelt
    // "modle" would otherwise count as no model and the day would be calculated without one.
    for (auto it = root.begin(); it != root.end(); ++it) {
        static const QSet<QString> keys = {"variant", "day", "model", "card"};
        if (!keys.contains(it.key())) {
            *error = QStringLiteral("%1 : clé inconnue (attendu : variant, day, model, card)").arg(it.key());
            return std::nullopt;
        }
    }
    CalcInput input;
    const QJsonValue variant = root.value(QLatin1String("variant"));
    // The variant has no default: a missing key, a value that is not a string and an unknown name
    // all end in the same message.
    const std::optional<CalcVariant> v =
        variant.isString() ? variantFromName(variant.toString()) : std::nullopt;
    if (!v) {
        *error = QStringLiteral("variant : doit être \"conversion\", \"authorisation\" ou \"editing\"");
        return std::nullopt;
    }
    input.variant = *v;
    const QJsonValue day = root.value(QLatin1String("day"));
    // Unlike model and card, the day is required, and null is refused too. An empty object passes
    // and leaves the record at its defaults.
    if (!day.isObject()) {
        *error = QStringLiteral("day : absent ou ce n'est pas un objet JSON");
        return std::nullopt;
    }
    *error = readDay(day.toObject(), input.day);
    if (!error->isEmpty())
        return std::nullopt;
    bool ok = true;
    input.model = readOptional<ModelRecord>(root, "model", &readModel, error, &ok);
    if (!ok)
        return std::nullopt;
    input.card = readOptional<CardRecord>(root, "card", &readCard, error, &ok);
    if (!ok)
        return std::nullopt;
    return input;
}

// Reports what the engine holds at the moment of the call and evaluates nothing, so the evaluation
// must come first.
QJsonObject PunchDayJson::toJson(const PunchDayEngine& engine) {
    const PunchDayWorking& w = engine.working();
    QJsonObject working{
        {"effective_start", w.effectiveStart},
        {"punched_start_offset", w.punchedStartOffset},
        {"start_allowance", w.startAllowance},
        {"rounded_start", w.roundedStart},
        {"effective_end", w.effectiveEnd},
        {"rounded_end", w.roundedEnd},
        {"crosses_midnight", w.crossesMidnight},
        {"adjusted_return", arrayOf(w.adjustedReturn)},
        {"segment", arrayOf(w.segment)},
        {"last_segment", w.lastSegment},
        {"day_total", w.dayTotal},
    };

    const PunchDayResults& r = engine.results();
    // Null stands for a tardiness record that the callers would not write; hrsdept_record follows
    // the same rule.
    QJsonValue tardiness = QJsonValue::Null;
    if (const std::optional<TardinessRecord> t = engine.tardinessRecord()) {
        tardiness = QJsonObject{
            {"Num_succ", t->Num_succ},
            {"Num_emp", t->Num_emp},
            {"Date_ret", dateValue(t->Date_ret)},
            {"Min_retard", t->Min_retard},
            {"Num_retard", t->Num_retard},
            {"Ent_retard", t->Ent_retard},
            {"Pcn_manque", t->Pcn_manque},
            {"Succ_rsp", t->Succ_rsp},
            {"Num_dep", t->Num_dep},
            {"Prenom", t->Prenom},
            {"Nom", t->Nom},
        };
    }
    QJsonValue deptHours = QJsonValue::Null;
    if (const std::optional<DeptHoursRecord> h = engine.deptHoursRecord()) {
        deptHours = QJsonObject{
            {"Num_succ", h->Num_succ}, {"Date_per", dateValue(h->Date_per)},
            {"Num_dept", h->Num_dept}, {"Num_emp", h->Num_emp},
            {"Type", h->Type},         {"Num_hrs", h->Num_hrs},
        };
    }
    // premium_hours is null when the premium hours are not written, which keeps that case apart
    // from a written 0.
    QJsonObject results{
        {"worked_hours", r.workedHours},
        {"entry_lateness", r.entryLateness},
        {"break_lateness", arrayOf(r.breakLateness)},
        {"late_absences", r.lateAbsences},
        {"premium_time", r.premiumTime},
        {"premium_hours", r.hrsPrimeWritten ? QJsonValue(r.premiumHours) : QJsonValue(QJsonValue::Null)},
        {"tardiness_record", tardiness},
        {"hrsdept_record", deptHours},
    };

    QJsonArray trail;
    // Entries keep the order in which the engine returns them. "rule" carries the English sentence
    // and "rule_id" the name of the rule.
    for (const TrailEntry& e : engine.trail()) {
        trail.append(QJsonObject{
            {"value", e.name()},
            {"decided", decidedValue(e)},
            {"shown", e.shown()},
            {"rule", QString::fromUtf8(calcRuleText(e.rule).english)},
            {"rule_id", QString::fromLatin1(calcRuleText(e.rule).name)},
        });
    }
    return QJsonObject{{"working", working}, {"results", results}, {"trail", trail}};
}

QString PunchDayJson::variantName(CalcVariant variant) {
    switch (variant) {
        case CalcVariant::Conversion:
            return QStringLiteral("conversion");
        case CalcVariant::Authorisation:
            return QStringLiteral("authorisation");
        case CalcVariant::Editing:
            return QStringLiteral("editing");
    }
    // Reached only by a value outside the three enumerators.
    return QString();
}

// Compares with the output of variantName, so the two directions cannot drift apart. The match is
// exact and case-sensitive: "Editing" is refused. A new variant must join this list as well as the
// switch, or readInput will not accept it.
std::optional<CalcVariant> PunchDayJson::variantFromName(const QString& name) {
    for (CalcVariant v : {CalcVariant::Conversion, CalcVariant::Authorisation, CalcVariant::Editing})
        if (name == variantName(v))
            return v;
    return std::nullopt;
}

// The hour may have one or two digits, minutes and seconds need two, and the seconds may be left
// out: "8:05" is read as 08:05:00, while "8:5" does not match.
std::optional<double> PunchDayJson::parseTime(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int h = match.captured(1).toInt();
    const int m = match.captured(2).toInt();
    const int s = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    // The pattern limits only the number of digits, so the ranges are tested here: "23:59:59" is
    // the latest time accepted and "24:00" is refused.
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return TimeValue::fromClock(h, m, s);
}

std::optional<QDate> PunchDayJson::parseDate(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern settles the form and QDate then checks the calendar: "2023-2-1" fails here,
    // while "2023-02-30" matches but is turned away as an invalid date.
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

}  // namespace chronodex::calc
