// The daily hours report over a large period: 10,000 employees with 14 punch days each
// (140,000 punch days, about 4,800 pages), laid out alone, laid out and written as PDF, and the
// time until the preview has its first page. Peak memory is reported as a counter (kB).
// BM_DailyReportBothStores lays the report out on the embedded store and on a server copy of it
// (CHRONODEX_TEST_PGURL; run it through scripts/bench-server.sh) side by side in one run;
// server_vs_embedded is the ratio of their times (1 when the server is as quick).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <memory>

#include "db/database.h"
#include "db/table.h"
#include "reports/hoursreports.h"
#include "reports/pdfoutput.h"
#include "reports/reportlayout.h"
#include "teststore.h"

using namespace chronodex;
using namespace chronodex::reports;

namespace {

// CHRONODEX_BENCH_EMPLOYEES sets another number of employees, for a quick look.
const int kEmployees = qEnvironmentVariableIsSet("CHRONODEX_BENCH_EMPLOYEES")
                           ? qEnvironmentVariableIntValue("CHRONODEX_BENCH_EMPLOYEES")
                           : 10000;
constexpr int kDays = 14;
// A Monday; the 14 days run to Sunday, December 20, and unlike a work calendar they include both
// weekends.
const QDate kFirstDay(2026, 12, 7);

// Holds the one large store that all the report cases share, with a selection covering everything
// in it. The embedded store is filled on the first get(); the server copy is made only when
// server() is first called.
class LargePeriod {
public:
    static LargePeriod& get() {
        static LargePeriod period;
        return period;
    }
    db::Database db;
    ReportSelection selection;
    QString pdfFile() const { return m_dir.filePath("daily.pdf"); }

    // The same store copied once to a database of the test server; null with `serverError` set
    // when there is none.
    db::Database* server(QString* serverError) {
        // The store pointer also marks that an attempt was made. After a failure it stays set, so
        // later calls return the same error and do not copy again.
        if (!m_serverStore) {
            m_serverStore = std::make_unique<TestStore>(StoreKind::Server, m_dir.path());
            m_serverError = m_serverStore->skipReason();
            if (m_serverError.isEmpty())
                if (db::DbError e = db::Database::copyStore(m_dir.filePath("data"), m_serverStore->location()))
                    m_serverError = e.message;
            if (m_serverError.isEmpty())
                if (db::DbError e = m_server.open(m_serverStore->location()))
                    m_serverError = e.message;
        }
        *serverError = m_serverError;
        // The database belongs to this object; callers only borrow the pointer and must expect
        // null.
        return m_serverError.isEmpty() ? &m_server : nullptr;
    }

private:
    LargePeriod() {
        QElapsedTimer fill;
        fill.start();
        (void)db::Database::createDataFolder(m_dir.filePath("data"));
        (void)db.open(m_dir.filePath("data"));
        // Cards and punch days are written in one transaction, committed after the last day.
        db::Transaction tx(db);
        db::Table card(db, "Card.DB");
        (void)card.open();
        for (int e = 1; e <= kEmployees; ++e) {
            (void)card.append();
            (void)card.setValue("Num_succ", 1);
            (void)card.setValue("Num_emp", e);
            (void)card.setValue("Num_car", 100000 + e);
            (void)card.setValue("Succ_rsp", 1);
            (void)card.setValue("Num_dep", 1 + e % 20);
            (void)card.setValue("Prenom", QStringLiteral("Prénom %1").arg(e));
            (void)card.setValue("Nom", QStringLiteral("Nom %1").arg(e));
            (void)card.post();
        }
        db::Table punch(db, "punch.DB");
        (void)punch.open();
        // The order matters to the loop below: the first two names get times and the other eight
        // get 0.0.
        const char* times[] = {"Out1", "In1", "Out2", "In2", "Out3", "In3", "Out4", "In4", "Out5", "In5"};
        // Days are stored date by date, with all the employees under each date, so the 14 days of
        // one employee are not stored next to each other.
        for (int d = 0; d < kDays; ++d) {
            for (int e = 1; e <= kEmployees; ++e) {
                (void)punch.append();
                (void)punch.setValue("Num_succ", 1);
                (void)punch.setValue("Date_trav", kFirstDay.addDays(d));
                (void)punch.setValue("Succ_rsp", 1);
                (void)punch.setValue("Num_emp", e);
                (void)punch.setValue("Num_dep", 1 + e % 20);
                (void)punch.setValue("Modele", QStringLiteral("JOUR"));
                (void)punch.setValue("CExclure", false);
                (void)punch.setValue("Deb_arrond", e % 7 == 0 ? "N" : "O");
                (void)punch.setValue("Pcn_manque", e % 11 == 0 ? 1 : 0);
                (void)punch.setValue("Deb_jour", 8.0 / 24);
                // Only the first break is filled: t = 0 gives 12 / 24, noon, and t = 1 gives 12.5
                // / 24, half past twelve.
                for (int t = 0; t < 10; ++t)
                    (void)punch.setValue(times[t], t < 2 ? (12.0 + t * 0.5) / 24 : 0.0);
                (void)punch.setValue("Fin_jour", 16.5 / 24);
                (void)punch.setValue("Hrs_trav", 6.0 + (e + d) % 5);
                (void)punch.setValue("Hrs_prime", (e + d) % 3 == 0 ? 0.5 : 0.0);
                (void)punch.post();
            }
        }
        (void)tx.commit();
        // The database is closed and opened again after the commit, so the reports do not run on
        // the connection that did the bulk fill.
        db.close();
        (void)db.open(m_dir.filePath("data"));
        qInfo("data folder filled in %lld ms", fill.elapsed());
        selection.branch = 1;
        selection.firstDate = kFirstDay;
        // The last date is included, hence kDays - 1: December 7 plus 13 days is December 20.
        selection.lastDate = kFirstDay.addDays(kDays - 1);
        selection.firstEmployee = 0;
        // Follows kEmployees, so a run with another number of employees still selects them all.
        // The department range 0 to 100 likewise covers the stored departments 1 to 20.
        selection.lastEmployee = kEmployees;
        selection.firstDepartment = 0;
        selection.lastDepartment = 100;
    }
    QTemporaryDir m_dir;
    std::unique_ptr<TestStore> m_serverStore;
    db::Database m_server;
    QString m_serverError;
};

// Counts pages and keeps none.
class CountingSink : public PageSink {
public:
    // Returning true asks the layout to go on. The page is destroyed when the call returns, so the
    // sink's own memory does not grow with the length of the report.
    bool addPage(Page page) override {
        items += page.items.size();
        ++pages;
        return true;
    }
    int pages = 0;
    qint64 items = 0;
};

// Stops the layout at its first page, as a preview's first sight of a report.
class FirstPageSink : public PageSink {
public:
    bool addPage(Page) override { return false; }
};

// Reads the highest resident memory of the process so far from the Linux status file. Where the
// file or the entry is missing, the result is 0.
double peakMemoryKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    return 0;
}

// Sets the number characters explicitly, so they do not depend on the regional settings of the
// machine that runs the benchmark.
ReportEnvironment fixedEnvironment() {
    ReportEnvironment env;
    env.numbers = {QLatin1Char('.'), QLatin1Char(',')};
    return env;
}

void BM_DailyReportLayout(benchmark::State& state) {
    LargePeriod& p = LargePeriod::get();
    // The definition and the environment are made before the loop, so only the layout itself is
    // timed.
    const ReportDefinition report = dailyHoursReport(p.selection, "Heures originales");
    const ReportEnvironment env = fixedEnvironment();
    for (auto _ : state) {
        // A new sink for each iteration; with a shared one the page count would add up over the
        // rounds.
        CountingSink sink;
        const LayoutResult r = layoutReport(p.db, report, env, sink);
        state.counters["pages"] = sink.pages;
        state.counters["rows"] = double(r.rows);
    }
    // The peak never falls during the life of the process, so it includes the filling of the store
    // and any case run earlier. To get the figure of one case, run it in a process of its own.
    state.counters["peak_kB"] = peakMemoryKb();
}
BENCHMARK(BM_DailyReportLayout)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DailyReportPdf(benchmark::State& state) {
    LargePeriod& p = LargePeriod::get();
    const ReportDefinition report = dailyHoursReport(p.selection, "Heures originales");
    const ReportEnvironment env = fixedEnvironment();
    for (auto _ : state) {
        // The output object lives for one iteration, so its destruction is part of the measured
        // time, and each iteration writes to the same file name.
        PdfOutput pdf(p.pdfFile());
        const LayoutResult r = layoutReport(p.db, report, env, pdf);
        state.counters["pages"] = r.pages;
        // Asked after the layout, since a write can fail at any page.
        if (pdf.failed())
            state.SkipWithError("the PDF could not be written");
    }
    // The size is read once the loop has ended and the last output object is gone. The unit is a
    // million bytes: 25,000,000 bytes show as 25.
    state.counters["pdf_MB"] = QFile(p.pdfFile()).size() / 1e6;
    state.counters["peak_kB"] = peakMemoryKb();
}
BENCHMARK(BM_DailyReportPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DailyReportFirstPage(benchmark::State& state) {
    LargePeriod& p = LargePeriod::get();
    const ReportDefinition report = dailyHoursReport(p.selection, "Heures originales");
    const ReportEnvironment env = fixedEnvironment();
    for (auto _ : state) {
        // A new connection each time, as the preview's worker opens its own.
        FirstPageSink sink;
        layoutReport(p.db, report, env, sink);
    }
}
BENCHMARK(BM_DailyReportFirstPage)->Unit(benchmark::kMillisecond);

void BM_DailyReportBothStores(benchmark::State& state) {
    LargePeriod& p = LargePeriod::get();
    QString serverError;
    // Fetched before the loop, so that the copy to the server is not timed.
    db::Database* server = p.server(&serverError);
    const ReportDefinition report = dailyHoursReport(p.selection, "Heures originales");
    const ReportEnvironment env = fixedEnvironment();
    double embeddedWall = 0, serverWall = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        // Each iteration lays out the report on the embedded store first and then on the server. A
        // null server is passed over, and the embedded store is still measured.
        for (db::Database* db : {&p.db, server}) {
            if (!db)
                continue;
            CountingSink sink;
            // The benchmark's own time covers both stores together, so each layout is also timed
            // separately here and added to the sum of its store, in seconds.
            clock.start();
            const LayoutResult r = layoutReport(*db, report, env, sink);
            (db == server ? serverWall : embeddedWall) += clock.nsecsElapsed() / 1e9;
            state.counters[db == server ? "server_pages" : "pages"] = sink.pages;
            state.counters["rows"] = double(r.rows);
        }
    }
    // Turns the summed seconds into milliseconds per iteration: 9 s over 2 iterations gives 4500.
    state.counters["embedded_ms"] = embeddedWall * 1000 / double(state.iterations());
    if (!server) {
        // A missing server gives a label, not an error, so the embedded result is still reported.
        // Returning here also keeps the division below from using a server time of zero.
        state.SetLabel(qPrintable(QStringLiteral("server skipped: ") + serverError));
        return;
    }
    state.counters["server_ms"] = serverWall * 1000 / double(state.iterations());
    // Embedded time over server time: 4 s against 5 s gives 0.8, so a value below 1 means the
    // server is slower. Both are sums over the same iterations, so no averaging is needed.
    state.counters["server_vs_embedded"] = embeddedWall / serverWall;
}
BENCHMARK(BM_DailyReportBothStores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is built, because Qt chooses its platform plugin
    // there. With offscreen the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A full main() replaces BENCHMARK_MAIN because Qt's font and text classes need a
    // QGuiApplication, which must exist before any report is laid out. It removes the options it
    // knows from argc and argv, and the benchmark library then reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
