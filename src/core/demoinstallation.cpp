/*
 * Fills an empty data folder with a demonstration company and two weeks of punches. The master
 * tables are written in one transaction and committed first; the punch archive files and the clock
 * record files for clocksim follow, so an error in a file is returned with the tables already
 * filled. The staff list is computed afresh from the same rules for the cards and for the punches,
 * which keeps card numbers, models and supervisors in agreement. Models and clocks are parallel
 * arrays joined by position. The punch times come from a generator with a fixed seed, so the same
 * period gives the same files.
 */
#include "demoinstallation.h"

#include <algorithm>
#include <climits>

#include <QDir>
#include <QFileInfo>
#include <iterator>
#include <random>

#include "clock/punchdatafiles.h"
#include "clock/punchrecord.h"
#include "clockprotocol/linksettings.h"
#include "db/enginemessages.h"
#include "db/table.h"
#include "fileio/outputfile.h"

namespace chronodex::core {

namespace {

using db::DbError;
using db::Value;
using Fields = std::initializer_list<std::pair<const char*, Value>>;

// A time of day as the tables hold it: the fraction of the day gone by at hours:minutes.
double dayFraction(int hours, int minutes) {
    // For example 16:30 is 990 minutes, and 990 / 1440 gives 0.6875. The divisor is a double, so
    // the division keeps its fraction.
    return (hours * 60 + minutes) / 1440.0;
}

// The first error returns at once and leaves the record unposted; the callers pass the error up
// until fill returns without a commit.
DbError appendRecord(db::Table& t, Fields fields) {
    if (DbError e = t.append())
        return e;
    for (const auto& [name, value] : fields)
        if (DbError e = t.setValue(QString::fromLatin1(name), value))
            return e;
    return t.post();
}

// The initialisers in kModels follow the order of these fields. The end may be smaller than the
// start: the night shift runs from 22:00 to 06:30 of the next day.
struct DemoModel {
    int branch;
    const char* code;
    const char* startRounding;
    const char* endRounding;
    double start, end, newDay;
    bool authorisation;
    double premium;  // premium hours on weekdays
};

// Quarter rounding with tolerances and penalties; hour rounding for the night shift, whose
// work date changes at noon; personalised quarters "P" in the second branch.
const DemoModel kModels[] = {
    {1, "JOUR", "Q", "Q", dayFraction(8, 0), dayFraction(16, 30), dayFraction(4, 0), true, 0.0},
    {1, "NUIT", "H", "H", dayFraction(22, 0), dayFraction(6, 30), dayFraction(12, 0), false, 2.0},
    {2, "PERS", "P", "Q", dayFraction(7, 30), dayFraction(16, 0), dayFraction(4, 0), false, 0.0},
};

// One clock per branch and model; the model's punches are also what its simulated clock holds.
struct DemoClock {
    // Repeats the code of the model at the same position in kModels; the branch is taken from that
    // model.
    const char* model;
    const char* desc;
    // "Modem" also adds the --modem option to the header of the clock's record file.
    const char* type;
    // Also gives the clock's record file its name, so two clocks must not share a port.
    const char* port;
    const char* file;
    const char* phone;
};

// The order must follow kModels, because fillClocks, writePunchFiles and writeClockRecords use the
// position in one array as the index into the other.
const DemoClock kClocks[] = {{"JOUR", "Horodateur usine, jour", "Cable", "COM1", "jour.dat", ""},
                             {"NUIT", "Horodateur usine, nuit", "Cable", "COM2", "nuit.dat", ""},
                             {"PERS", "Horodateur succursale 2", "Modem", "COM3", "succ2.dat", "5145550123"}};
// Catches a model added without a clock, or the reverse, but not two entries in a different order.
static_assert(std::size(kClocks) == std::size(kModels));

// The pause before each enquiry: the simulated clocks answer at once, so a short one lets a
// clerk fetch the two weeks of a clock in seconds.
constexpr int kDemoReplyPauseMs = 10;

// The text pointers refer to string literals, so copies of the record stay valid after employees()
// has returned.
struct DemoEmployee {
    int branch;
    int number;
    int card;
    const char* model;
    int department;
    const char* firstName;
    const char* lastName;
    const char* function;
    bool supervisor;
};

// Derives every attribute from the position 0 to 39, so each call returns the same staff. Changing
// a rule here changes the cards, the stored selection and the punches together.
QList<DemoEmployee> employees() {
    static const char* first[] = {
        "Marie", "Jean",   "Sophie",  "Luc",      "Isabelle",  "Pierre", "Nathalie", "François",
        "Julie", "Marc",   "Chantal", "André",    "Geneviève", "Michel", "Caroline", "Denis",
        "Annie", "Claude", "Mélanie", "Robert",   "Valérie",   "Yves",   "Karine",   "Sylvain",
        "Josée", "Éric",   "Lucie",   "Stéphane", "Manon",     "Benoît", "Hélène",   "Patrick",
        "Diane", "Martin", "Nancy",   "Daniel",   "Louise",    "Alain",  "Sylvie",   "Guy"};
    static const char* last[] = {
        "Tremblay", "Gagnon",   "Roy",      "Côté",      "Bouchard", "Gauthier", "Morin",    "Lavoie",
        "Fortin",   "Gagné",    "Ouellet",  "Pelletier", "Bélanger", "Lévesque", "Bergeron", "Leblanc",
        "Paquette", "Girard",   "Simard",   "Boucher",   "Caron",    "Beaulieu", "Cloutier", "Dubé",
        "Poirier",  "Fournier", "Lapointe", "Leclerc",   "Lefebvre", "Poulin",   "Thibault", "St-Pierre",
        "Nadeau",   "Martin",   "Landry",   "Martel",    "Bédard",   "Grenier",  "Lessard",  "Mercier"};
    QList<DemoEmployee> out;
    for (int i = 0; i < 40; ++i) {
        DemoEmployee e;
        // The first 28 people belong to branch 1 and the other 12 to branch 2.
        e.branch = i < 28 ? 1 : 2;
        // Numbering restarts in the second branch: position 27 becomes 127 and position 28 becomes
        // 200, up to 211.
        e.number = e.branch * 100 + (i < 28 ? i : i - 28);
        // Cards run from 5000 to 5039 across both branches, so a card number identifies one
        // person.
        e.card = 5000 + i;
        // Gives 22 people on JOUR, 6 on NUIT and 12 on PERS; the codes must exist in kModels, or
        // the person gets no punches.
        e.model = i < 22 ? "JOUR" : (i < 28 ? "NUIT" : "PERS");
        // On the day shift every third position goes to department 20 and the others to 10; the
        // night shift is all in 40; in branch 2 odd positions go to 10 and even ones to 30.
        e.department = i < 22 ? (i % 3 == 0 ? 20 : 10) : (i < 28 ? 40 : (i % 2 ? 10 : 30));
        e.firstName = first[i];
        e.lastName = last[i];
        // The first person of each branch, with cards 5000 and 5028. writePunchFiles names these
        // two cards as numbers, so they must change together.
        e.supervisor = i == 0 || i == 28;
        // The supervisor test comes first: position 28 is in department 30 but is still
        // "Superviseur", not "Commis".
        e.function = e.supervisor ? "Superviseur" : (e.department == 30 ? "Commis" : "Opérateur");
        out.append(e);
    }
    return out;
}

// One punch of the data file; supervisor transactions carry their own card, code and value.
struct DemoPunch {
    QDateTime moment;
    int card;
    int superCard = 0;
    int superCode = 0;
    // Its meaning follows superCode: a time written as hhmm, such as 1630 or 800 for 08:00, or a
    // number of minutes, such as 30.
    int codeValue = 0;
    bool authorisation = false;
};

// An ordinary punch carries "0" for the supervisor's card, the code and the value. Any change to
// the content must be matched in clockRecord, since the poll has to arrive at the same line.
QByteArray dataFileLine(int branch, const DemoPunch& p) {
    clock::PunchRecord r;
    r.kind = p.authorisation ? "A" : "@";
    r.branch = QByteArray::number(branch);
    r.date = p.moment.date().toString(QStringLiteral("yyMMdd")).toLatin1();
    r.time = p.moment.time().toString(QStringLiteral("HHmm")).toLatin1();
    r.dst = "0";
    r.superId = QByteArray::number(p.superCard);
    r.cardId = QByteArray::number(p.card);
    r.superCode = QByteArray::number(p.superCode);
    // Only supervisor transactions put a "0" here; an ordinary punch leaves the field empty.
    r.field10 = p.authorisation ? QByteArray("0") : QByteArray();
    r.codeVal = QByteArray::number(p.codeValue);
    return r.dataFileLine();
}

// The record packet a clock sends for the punch, which the poll turns into the same line of the
// punch data file as dataFileLine gives. Kind "A": the supervisor's card, the card and the code
// each followed by a separator, an empty fourth token and the code value; every record ends with
// the date yymmdd, the time hhmm and the daylight-saving flag.
QByteArray clockRecord(const DemoPunch& p) {
    // Eleven digits: six for the date, four for the time and the flag, which is "0" as in
    // dataFileLine.
    const QByteArray when = p.moment.date().toString(QStringLiteral("yyMMdd")).toLatin1() +
                            p.moment.time().toString(QStringLiteral("HHmm")).toLatin1() + "0";
    if (!p.authorisation)
        return "@" + QByteArray::number(p.card) + " " + when;
    // The two spaces after the code make the empty fourth token. The forgotten end of card 5005
    // becomes "A5000 5005 12  1630 " followed by the eleven digits.
    return "A" + QByteArray::number(p.superCard) + " " + QByteArray::number(p.card) + " " +
           QByteArray::number(p.superCode) + "  " + QByteArray::number(p.codeValue) + " " + when;
}

// The whole file or nothing of it takes the name; a name that is no regular file is refused.
DbError writeWholeFile(const QString& path, const QByteArray& text) {
    fileio::OutputFile file(path);
    // The order matters: a write that takes fewer bytes than given counts as a failure, and commit
    // is reached only with the complete text written.
    if (!file.open() || file.write(text) != text.size() || !file.commit())
        return {db::DbError::Code::StoreFailure, file.errorString()};
    return {};
}

}  // namespace

DemoInstallation::DemoInstallation(QDate today) {
    // The two full weeks, Monday to Sunday, that end before today.
    const QDate lastSunday = today.addDays(-(today.dayOfWeek() % 7 == 0 ? 7 : today.dayOfWeek()));
    // Thirteen days before a Sunday is a Monday, which gives 14 days with both ends included. From
    // Wednesday the 17th, the last Sunday is the 14th and the start is the 1st.
    m_start = lastSunday.addDays(-13);
}

DbError DemoInstallation::fill(db::Database& db, const QString& dataFolder, QStringList* report) const {
    {
        // The inner block ends the transaction before any file is written. Every return inside it,
        // apart from passing its end, happens without a successful commit.
        db::Transaction tx(db);
        if (tx.beginError())
            return tx.beginError();
        if (DbError e = fillMasterData(db))
            return e;
        if (DbError e = tx.commit())
            return e;
    }
    // The counts are plain text, not computed: a change to the models, staff, departments, codes
    // or clocks needs a change here too.
    report->append(QStringLiteral(
        "Démonstration : 2 succursales, 3 modèles, 4 départements, 40 cartes, 3 codes, 3 horloges"));
    report->append(QStringLiteral("Période de démonstration : du %1 au %2")
                       .arg(periodStart().toString(Qt::ISODate), periodEnd().toString(Qt::ISODate)));
    return writePunchFiles(dataFolder, report);
}

// Opens all six tables before writing to any, so a table that cannot be opened stops the work
// while nothing has been added.
DbError DemoInstallation::fillMasterData(db::Database& db) const {
    db::Table system(db, QStringLiteral("System.db")), dept(db, QStringLiteral("Departement.db")),
        code(db, QStringLiteral("Code.db")), model(db, QStringLiteral("Model.DB")),
        card(db, QStringLiteral("Card.DB")), clock(db, QStringLiteral("Poll_setup.db"));
    for (db::Table* t : {&system, &dept, &code, &model, &card, &clock})
        if (DbError e = t->open())
            return e;
    // A system record marks a folder already in use. This check must stay ahead of the fill steps,
    // which append without looking for existing records.
    if (!system.isEmpty())
        return {db::DbError::Code::StoreFailure,
                QStringLiteral("Le dossier de données contient déjà un enregistrement système.")};
    if (DbError e = fillSystem(system))
        return e;
    if (DbError e = fillDepartmentsAndCodes(dept, code))
        return e;
    if (DbError e = fillModels(model))
        return e;
    if (DbError e = fillCards(card))
        return e;
    return fillClocks(clock);
}

DbError DemoInstallation::fillSystem(db::Table& system) const {
    // The stored selection is branch 1's own employees and departments, which the period dialog
    // shows as they are, so that the clerk's first morning needs no choice before OK.
    int firstEmployee = INT_MAX, lastEmployee = 0, firstDepartment = INT_MAX, lastDepartment = 0;
    // With the present staff this gives employees 100 to 127 and departments 10 to 40. The
    // starting values are replaced by the first employee of branch 1.
    for (const DemoEmployee& e : employees())
        if (e.branch == 1) {
            firstEmployee = std::min(firstEmployee, e.number);
            lastEmployee = std::max(lastEmployee, e.number);
            firstDepartment = std::min(firstDepartment, e.department);
            lastDepartment = std::max(lastDepartment, e.department);
        }
    // Model and Num_succ name the day shift of branch 1, and Sys_counter 1 is the code for polling
    // punches, so the stored state matches a model that has data.
    if (DbError e = appendRecord(system, {{"Lang_id", "FR"},
                                          {"Date_format", "j-m-a"},
                                          {"Date", periodStart()},
                                          {"Date1", periodStart()},
                                          {"Date2", periodEnd()},
                                          {"Type_rap", "Heures Hebdomadaires"},
                                          {"Num_succ", 1},
                                          {"Model", "JOUR"},
                                          {"Sys_counter", 1},
                                          {"Ok", true},
                                          {"Num_emp1", firstEmployee},
                                          {"Num_emp2", lastEmployee},
                                          {"Num_dep1", firstDepartment},
                                          {"Num_dep2", lastDepartment},
                                          {"Version", "1.0"}}))
        return e;
    return {};
}

DbError DemoInstallation::fillDepartmentsAndCodes(db::Table& dept, db::Table& code) const {
    // The numbers are those that employees() hands out. Only the first entry names its pair type;
    // the list's type is deduced from it, and the plain braces after it then convert.
    for (auto [number, name] :
         {std::pair{10, "Production"}, {20, "Entrepôt"}, {30, "Administration"}, {40, "Entretien"}})
        if (DbError e = appendRecord(dept, {{"Num_dep", number}, {"Nom_dep", name}, {"CExclude", false}}))
            return e;

    // These are the three codes the supervisors key in within writePunchFiles: 1 for the
    // authorised start, 12 for the forgotten end and 15 for extra minutes.
    for (auto [number, text] : {std::pair{1, "Début de journée autorisé"},
                                {12, "Fin de journée autorisée"},
                                {15, "Minutes supplémentaires"}})
        if (DbError e = appendRecord(code, {{"Code", number}, {"Desc", text}}))
            return e;
    return {};
}

namespace {

// The weekday's premium window and factor of the current model record (Sunday is 0).
DbError setWeekday(db::Table& model, int day, double start, double end, double premium) {
    // The three name lists share the index, so day must be 0 to 6 and each list must start with
    // Sunday.
    static const char* starts[] = {"Dim_deb", "Lun_deb", "Mar_deb", "Mer_deb",
                                   "Jeu_deb", "Ven_deb", "Sam_deb"};
    static const char* ends[] = {"Dim_fin", "Lun_fin", "Mar_fin", "Mer_fin", "Jeu_fin", "Ven_fin", "Sam_fin"};
    static const char* premiums[] = {"Dim_prm", "Lun_prm", "Mar_prm", "Mer_prm",
                                     "Jeu_prm", "Ven_prm", "Sam_prm"};
    DbError e = model.edit();
    if (!e)
        e = model.setValue(QString::fromLatin1(starts[day]), start);
    if (!e)
        e = model.setValue(QString::fromLatin1(ends[day]), end);
    if (!e)
        e = model.setValue(QString::fromLatin1(premiums[day]), premium);
    if (!e)
        e = model.post();
    // Any failed step drops the pending edit, and the first error is the one returned.
    if (e)
        model.cancel();
    return e;
}

}  // namespace

// Posts each model first and then adds the weekday fields to that same record, which must
// therefore stay the current one after appendRecord.
DbError DemoInstallation::fillModels(db::Table& model) const {
    for (const DemoModel& m : kModels) {
        // CHrs_deb_emp is on only for branch 2, the branch whose cards get their own hours in
        // fillCards. Import_path must name the folder that writePunchFiles fills. CAuthorisation
        // is on for JOUR alone; branchWantsAuthorisation reads it from the branch's first model.
        if (DbError e = appendRecord(model, {{"Num_succ", m.branch},
                                             {"Model", m.code},
                                             {"Thresh_brk", 3},
                                             {"Thresh_dnr", 5},
                                             {"Thresh_deb", 5},
                                             {"Thresh_fin", 5},
                                             {"Thresh_fin2", 7},
                                             {"Thresh_tot", 7},
                                             {"Au_brk", 15},
                                             {"Au_dnr", 15},
                                             {"Au_deb", 15},
                                             {"Au_fin", 15},
                                             {"Au_fin2", 15},
                                             {"Au_tot", 22},
                                             {"CPs_brk", true},
                                             {"CPs_dnr", false},
                                             {"CPs_deb", true},
                                             {"Hrs_reg", 8.0},
                                             {"Hrs_nou", m.newDay},
                                             {"Deb_emp", m.start},
                                             {"Fin_emp", m.end},
                                             {"Min_pause", 15},
                                             {"CHrs_deb_emp", m.branch == 2},
                                             {"CHrs_fin_emp", false},
                                             {"CDin_pcn", true},
                                             {"CDeb_pcn", false},
                                             {"Deb_arrond", m.startRounding},
                                             {"Fin_arrond", m.endRounding},
                                             {"CCal_ret_ent", true},
                                             {"Import_file", "punch.dat"},
                                             {"Import_path", "Archive"},
                                             {"CAuthorisation", m.authorisation},
                                             {"Min_av", 0},
                                             {"Min_ap", 0},
                                             {"CRet_av", false},
                                             {"CRet_ap", false},
                                             {"M3", 15},
                                             {"M6", 30},
                                             {"CFj_auto", false},
                                             {"CImp_except", true},
                                             {"Din30", 30},
                                             {"Din60", 60}}))
            return e;
        // Monday to Friday take the model's own hours; the premium is 2.0 for NUIT and 0.0 for the
        // other two.
        for (int day = 1; day <= 5; ++day) {
            if (DbError e = model.edit())
                return e;
            if (DbError e = setWeekday(model, day, m.start, m.end, m.premium))
                return e;
        }
        // Sunday and Saturday get zeros for the start, the end and the premium; writePunchFiles
        // makes no punches for these days either.
        for (int day : {0, 6}) {
            if (DbError e = model.edit())
                return e;
            if (DbError e = setWeekday(model, day, 0.0, 0.0, 0.0))
                return e;
        }
    }
    return {};
}

DbError DemoInstallation::fillCards(db::Table& card) const {
    for (const DemoEmployee& e : employees()) {
        // In branch 2 this picks 201, 205 and 209, who get 08:00 to 16:30 instead of 07:30 to
        // 16:00. Branch 1 stores 0.0 whatever the result. The punches are timed from the model, so
        // this choice does not move them.
        const bool late = e.number % 4 == 1;
        if (DbError err = appendRecord(
                card, {{"Num_succ", e.branch},
                       {"Num_emp", e.number},
                       {"Num_car", e.card},
                       {"Succ_rsp", e.branch},
                       {"Model", e.model},
                       {"Num_dep", e.department},
                       {"Prenom", e.firstName},
                       {"Nom", e.lastName},
                       {"Function", e.function},
                       {"CSuper", e.supervisor},
                       {"CExclure", false},
                       {"Cprime", QByteArray(e.model) == "NUIT"},
                       {"CDin_30", e.branch == 2},
                       {"CDin_paye", false},
                       {"CDin_paye2", false},
                       {"Deb_emp", e.branch == 2 ? (late ? dayFraction(8, 0) : dayFraction(7, 30)) : 0.0},
                       {"Fin_emp", e.branch == 2 ? (late ? dayFraction(16, 30) : dayFraction(16, 0)) : 0.0},
                       {"Wkly_OT1_Hrs", 40.0},
                       {"Wkly_OT1_Fact", 1.5},
                       {"Wkly_OT2_Hrs", 50.0},
                       {"Wkly_OT2_Fact", 2.0},
                       {"Hrs_Auto", 0.0}}))
            return err;
    }
    return {};
}

DbError DemoInstallation::fillClocks(db::Table& clock) const {
    for (const DemoClock& c : kClocks) {
        // The subtraction gives the position in kClocks only because c is a reference into the
        // array; a loop over copies would break it.
        const DemoModel& m = kModels[&c - kClocks];
        // Archivepath is the same folder name that writePunchFiles creates and that the models
        // give as Import_path.
        if (DbError e = appendRecord(clock, {{"Num_succ", m.branch},
                                             {"Model", c.model},
                                             {"Desc", c.desc},
                                             {"Conn_type", c.type},
                                             {"Port", c.port},
                                             {"Baud", "9600"},
                                             {"Parity", "None"},
                                             {"Stop_bit", "1"},
                                             {"Word_len", "8"},
                                             {"Flow", "None"},
                                             {"Wait_modem", 30},
                                             {"Wait_xfer", 100},
                                             {"Wait_rx", kDemoReplyPauseMs},
                                             {"Filename", c.file},
                                             {"Modem_type", "ATZ!"},
                                             {"Filepath", ""},
                                             {"Archivepath", "Archive"},
                                             {"Active", true},
                                             {"Phone_number", c.phone}}))
            return e;
    }
    return {};
}

// Works through the days, then the models, then the staff of each model. Ten working days and
// three models make 30 archive files, while the clock records gather in one text per clock for the
// whole period.
DbError DemoInstallation::writePunchFiles(const QString& dataFolder, QStringList* report) const {
    const QDir archive(QDir(dataFolder).filePath(QStringLiteral("Archive")));
    if (!QDir().mkpath(archive.path()))
        return {db::DbError::Code::StoreFailure, db::messages::cannotCreateFolder(archive.path())};
    // The standard fixes the output of mt19937 for a given seed, so the times are the same on
    // every platform. Each draw depends on those before it: adding, removing or reordering one
    // changes all later times.
    std::mt19937 random(20261215);
    // Yields whole minutes from -spread to +spread: for 4, the remainder 0 to 8 less 4. The cast
    // comes before the subtraction because the generator's values are unsigned and would wrap
    // instead of going negative.
    const auto jitter = [&](int spread) { return int(random() % (2 * spread + 1)) - spread; };
    const QList<DemoEmployee> staff = employees();
    int files = 0, lines = 0;
    // Indexed by model position and filled across all days, unlike the archive text, which starts
    // empty for each file.
    QByteArray clockText[std::size(kClocks)];

    // The clocks are polled the morning after each day: one archive file per clock and day.
    for (int d = 0; d < 14; ++d) {
        // Day 0 is a Monday, so the fixed days used below, 1 to 4, fall on Tuesday to Friday of
        // the first week.
        const QDate day = m_start.addDays(d);
        if (day.dayOfWeek() > 5)
            continue;
        for (const DemoModel& m : kModels) {
            QList<DemoPunch> punches;
            // The cards that employees() gives to the supervisors at positions 0 and 28.
            const int supervisorCard = m.branch == 1 ? 5000 : 5028;
            for (const DemoEmployee& e : staff) {
                // Wrapping one side in QByteArray compares the characters; two plain pointers
                // would compare addresses.
                if (QByteArray(e.model) != m.code)
                    continue;
                // Adding 0.5 before the cast rounds to the nearest minute, since a fraction such
                // as 22:00 may come back slightly below 1320. The results are 480, 1320 and 450.
                const int base = int(m.start * 1440 + 0.5);
                const bool night = QByteArray(m.code) == "NUIT";
                // The night shift ends on the next day, so end minus start would be negative, 390
                // - 1320 = -930. Its length is given directly: 510 minutes, or 8 h 30, the same as
                // the other two models work out to.
                const int length = night ? 510 : int((m.end - m.start) * 1440 + 0.5);
                // Arrival 2 to 10 minutes early: 07:50 to 07:58 for a start at 08:00.
                int in = base - 6 + jitter(4);
                // Replaces the early arrival with one 8 to 22 minutes late. Employee 108 meets it
                // on day 0, since 108 is a multiple of 9, and arrives between 08:08 and 08:22.
                if ((e.number + d) % 9 == 0)
                    in = base + 8 + int(random() % 15);  // a late start
                const bool authorisedStart = e.number == 110 && d == 3;
                // Placed after the random late start so that the fixed 08:22 wins; the
                // supervisor's entry below allows this arrival.
                if (authorisedStart)
                    in = base + 22;  // late, with the supervisor's leave
                // Four hours after the start, give or take 3 minutes: about noon by day, and about
                // 02:00 of the next date for the night shift.
                const int lunchOut = base + 240 + jitter(3);
                int lunchIn = lunchOut + 30 + jitter(2);
                // The usual break of 28 to 32 minutes becomes 48 to 52. Employee 110 has one on
                // day 0.
                if ((e.number + d) % 11 == 0)
                    lunchIn += 20;  // a long lunch
                // Leaves from 2 minutes before to 6 minutes after the end. It is drawn even when
                // the punch is left out below, so the later times do not depend on that case.
                const int out = base + length + 2 + jitter(4);
                const QDateTime start(day, QTime(0, 0));
                // Minutes past 1440 run into the next date: the night shift's end, 1320 + 510 =
                // 1830, becomes 06:30 of the following morning.
                const auto at = [&](int minutes) { return start.addSecs(qint64(minutes) * 60); };
                const bool forgetsEnd = e.number == 105 && d == 2;
                // The supervisor fields keep their defaults of 0 and false, which makes this an
                // ordinary punch.
                punches.append({at(in), e.card});
                punches.append({at(lunchOut), e.card});
                punches.append({at(lunchIn), e.card});
                if (!forgetsEnd)
                    punches.append({at(out), e.card});
                // The supervisor keys in the day's corrections at the clock before leaving, so
                // they belong to that work date: the forgotten end, the authorised start and
                // extra minutes.
                const QDateTime evening(day, QTime(17, 40));
                // The moment is when the entry is keyed, 17:40; the time being supplied, 16:30,
                // travels as the value 1630.
                if (forgetsEnd)
                    punches.append({evening, e.card, supervisorCard, 12, 1630, true});
                // Code 1 with the value 800 stands for a start at 08:00, although the card was
                // punched at 08:22.
                if (authorisedStart)
                    punches.append({evening.addSecs(60), e.card, supervisorCard, 1, 800, true});
                if (e.number == 103 && d == 4)
                    punches.append({evening.addSecs(120), e.card, supervisorCard, 15, 30, true});
            }
            // Punches were gathered person by person, while the file runs in order of time. The
            // stable sort keeps staff order for punches in the same minute, so the result is the
            // same on each run.
            std::stable_sort(punches.begin(), punches.end(),
                             [](const DemoPunch& a, const DemoPunch& b) { return a.moment < b.moment; });
            QByteArray text;
            for (const DemoPunch& p : punches) {
                // The archive line and the clock record come from the same punch, which keeps both
                // outputs describing the same events.
                text += dataFileLine(m.branch, p);
                clockText[&m - kModels] += clockRecord(p) + '\n';
            }
            // Only the archive file gets the repeated line; the clock's records hold that punch
            // once.
            if (d == 1 && m.branch == 1 && QByteArray(m.code) == "JOUR")
                text += dataFileLine(m.branch, punches.first());  // a line fetched twice
            // The models are polled at 06:45, 06:46 and 06:47, so the two clocks of branch 1 pass
            // different moments to archiveFileName. The night shift's last punch, 06:36 at the
            // latest, comes before its poll at 06:46.
            const QDateTime polled(day.addDays(1), QTime(6, 45 + int(&m - kModels)));
            if (DbError e = writeWholeFile(archive.filePath(clock::archiveFileName(
                                               m.branch, polled, clock::PollProgramKind::MainProgram)),
                                           text))
                return e;
            ++files;
            lines += int(text.count('\n'));
        }
    }
    report->append(QStringLiteral("Fichiers de poinçons de démonstration : %1 fichiers, %2 lignes dans %3")
                       .arg(files)
                       .arg(lines)
                       .arg(archive.path()));
    // Comes last because the texts are complete only after all days have been worked through.
    return writeClockRecords(dataFolder, clockText, report);
}

QString DemoInstallation::clockRecordsPath(const QString& dataFolder, const QString& port,
                                           fileio::HostPlatform platform) {
    // Windows reserves COM1 and its like as device names even with an extension, so "COM1.txt"
    // would not name an ordinary file there; "COM1-records.txt" does.
    const QString name = platform == fileio::HostPlatform::Windows ? QStringLiteral("Clocks/%1-records.txt")
                                                                    : QStringLiteral("Clocks/%1.txt");
    return QDir(dataFolder).filePath(name.arg(port));
}

// The records array must hold one text for each entry of kClocks, in the same order; its length is
// not passed.
DbError DemoInstallation::writeClockRecords(const QString& dataFolder, const QByteArray* records,
                                            QStringList* report) const {
    // Taken from a sample path, so that the folder's name is decided in clockRecordsPath alone.
    // The port does not affect it.
    const QString folder = QFileInfo(clockRecordsPath(dataFolder, QStringLiteral("COM1"))).path();
    if (!QDir().mkpath(folder))
        return {db::DbError::Code::StoreFailure, db::messages::cannotCreateFolder(folder)};
    for (const DemoClock& c : kClocks) {
        const DemoModel& m = kModels[&c - kClocks];
        // The header names the simulator's options for the clock's link; clocksim skips it.
        QByteArray text = QStringLiteral("# %1 (succursale %2, modèle %3, %4)\n")
                              .arg(QString::fromUtf8(c.desc), QString::number(m.branch),
                                   QString::fromLatin1(m.code), QString::fromLatin1(c.port))
                              .toUtf8();
        // The clock of branch 2 gets "# options: --modem" and the two cable clocks a bare "#
        // options:". The line ending is needed here, since the first record follows directly.
        text += QByteArray("# options:") + (QByteArray(c.type) == "Modem" ? " --modem" : "") + '\n';
        text += records[&c - kClocks];
        // Files are written one clock at a time; an error stops the loop, and the files already
        // written remain.
        if (DbError e = writeWholeFile(clockRecordsPath(dataFolder, QString::fromLatin1(c.port)), text))
            return e;
    }
    report->append(
        QStringLiteral("Enregistrements d'horloge de démonstration (pour clocksim) : %1").arg(folder));
    return {};
}

}  // namespace chronodex::core
