/*
 * Serves punch clocks over a serial link: fetches their punches into data files and the import
 * table, loads supervisor cards or sets their time. Both poll methods go through serveClock, which
 * fixes the current clock, and tryClock, which prepares the data files once, then opens the link
 * and runs the operation chosen by AutoMenu, up to three times. The operation must be set
 * beforehand. Records the store fails to take are collected per clock in m_notStored, and a clock
 * with any left counts as not done.
 */
#include "pollsession.h"

#include "clockprotocol/clocklink.h"
#include "clockprotocol/controlbytes.h"
#include "clockprotocol/memotext.h"
#include "clockprotocol/packetcodec.h"
#include "clockprotocol/serialport.h"
#include "clockprotocol/textsink.h"
#include "clockprotocol/timesource.h"
#include "pollstore.h"
#include "punchrecord.h"

namespace chronodex::clock {

namespace {

constexpr int kAttempts = 3;
constexpr int kRetryWaitMs = 12000;
constexpr int kMaxPacket = 256;
constexpr int kPacketTimeoutSeconds = 10;
constexpr int kMaxReceiveErrors = 2;

// Sets a flag for the length of an operation, so that a second one cannot start on the
// same link while the first lets window events through.
class RunningFlag {
public:
    // The destructor clears the flag instead of restoring it, so this is only built after
    // refuseSecondOperation has returned false; otherwise a refused call would release the running
    // one.
    explicit RunningFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningFlag() { m_flag = false; }

private:
    bool& m_flag;
};

}  // namespace

PollSession::PollSession(ClockLink& link, PollStore& store, PollSessionOptions options)
    : m_link(link), m_store(store), m_options(std::move(options)) {}

void PollSession::errorBox(const QString& text) {
    if (m_options.errorBox)
        m_options.errorBox(text);
    else
        ShowLine(m_link.memo(), text);
}

// Keeps the full line for the closing count; the memo gets it without its last two bytes, so a
// line needs at least two.
void PollSession::recordNotStored(const QByteArray& line) {
    startLine();
    ShowLine(m_link.memo(), QStringLiteral("Poinçon non enregistré (") + m_store.lastError() +
                                QStringLiteral(") : ") + QString::fromLatin1(line.chopped(2)));
    m_notStored.append(line);
}

void PollSession::showRecordsNotStored() {
    const qsizetype n = m_notStored.size();
    if (n == 0)
        return;
    const QString text =
        n == 1 ? QStringLiteral(
                     "1 poinçon reçu du poinçon %1 n'est pas dans Import.DB : il reste dans les "
                     "fichiers de données %2 et %3")
               : QStringLiteral(
                     "%4 poinçons reçus du poinçon %1 ne sont pas dans Import.DB : ils restent dans "
                     "les fichiers de données %2 et %3");
    // One call fills the markers in a single pass, so a "%2" inside a clock description or path
    // stays as it is. The count is %4, which only the plural text uses.
    ShowLine(m_link.memo(),
             text.arg(m_clock.Desc, m_files.currentPath(), m_files.archivePath(), QString::number(n)));
}

// Messages met in the middle of the "+" run of a fetch begin on a line of their own.
void PollSession::startLine() {
    if (m_operation == PollOperation::FetchPunches)
        m_link.memo().newLine();
}

bool PollSession::refuseSecondOperation() {
    if (!m_running)
        return false;
    ShowLine(m_link.memo(), QStringLiteral("Une opération est déjà en cours sur ce port"));
    return true;
}

bool PollSession::Poll_specific_clock(const ClockRecord& clock) {
    if (refuseSecondOperation())
        return false;
    RunningFlag running(m_running);
    return serveClock(clock) && m_notStored.isEmpty();
}

// True means that the list of clocks was read, not that each was served; m_clocksNotDone tells
// that.
bool PollSession::Poll_all_clocks() {
    if (refuseSecondOperation())
        return false;
    RunningFlag running(m_running);
    m_clocksNotDone = 0;
    QList<ClockRecord> clocks;
    if (!m_store.activeClocks(clocks)) {
        ShowLine(m_link.memo(), m_store.lastError());
        return false;
    }
    for (qsizetype i = 0; i < clocks.size(); ++i) {
        if (i > 0)
            m_link.time().wait(kRetryWaitMs);
        // Checked after the pause, so a stop asked for during it takes effect before the next
        // clock. This clock and the later ones count as not done: stopping at i = 2 of 5 adds 3.
        if (stopRequested()) {
            m_clocksNotDone += static_cast<int>(clocks.size() - i);
            break;
        }
        if (!serveClock(clocks.at(i)) || !m_notStored.isEmpty())
            ++m_clocksNotDone;
    }
    return true;
}

bool PollSession::serveClock(const ClockRecord& clock) {
    m_clock = clock;
    m_notStored.clear();
    const bool done = tryClock();
    // The clock forgets what it handed over, so a record the store refused is reported however
    // the service ended.
    showRecordsNotStored();
    return done;
}

bool PollSession::tryClock() {
    // Done once before the attempts: without data files no operation starts, not even setting the
    // time.
    m_filesReady = Initialize_DataFile();
    for (int attempt = 1; attempt <= kAttempts && m_filesReady && !stopRequested(); ++attempt) {
        const bool linkUp = m_link.Initialize_Clock(m_clock, attempt);
        if (linkUp && AutoMenu(m_operation)) {
            m_link.close();
            return true;
        }
        // A half-opened or idle port would refuse the next attempt's opening.
        m_link.close();
        // The pause applies only when the link came up and the operation failed, the third attempt
        // included.
        if (linkUp)
            m_link.time().wait(kRetryWaitMs);
    }
    return false;
}

bool PollSession::Initialize_DataFile() {
    m_recordsReceived = 0;
    m_totalMs = 0;
    const QDateTime start = m_link.time().currentDateTime();
    const auto result =
        m_files.initialize(m_options.dataFolder, m_clock.Filename, m_clock.Num_succ, start, m_options.kind);
    switch (result) {
        case PunchDataFiles::Result::Ready:
            return true;
        case PunchDataFiles::Result::BadFilename:
            ShowLine(m_link.memo(),
                     QStringLiteral("Nom de fichier de données invalide : ") + m_clock.Filename);
            break;
        case PunchDataFiles::Result::NoArchiveFolder:
            ShowLine(m_link.memo(),
                     QStringLiteral("Impossible de créer le dossier Archive dans ") + m_options.dataFolder);
            break;
        case PunchDataFiles::Result::CannotCreate:
            ShowLine(m_link.memo(), QStringLiteral("Impossible de créer ") + m_files.currentPath() + " / " +
                                        m_files.archivePath());
            break;
    }
    errorBox(QStringLiteral("Erreur de création de fichier de données"));
    return false;
}

// A false result makes tryClock close the link and try again, so an unknown code uses up the
// attempts too.
bool PollSession::AutoMenu(int code) {
    switch (code) {
        case PollOperation::FetchPunches:
            return Poll_clock();
        case PollOperation::LoadSupervisors:
            return UploadSuper();
        case PollOperation::SetClockTime:
            return SetDateTime();
        default:
            return false;
    }
}

void PollSession::showTotals() {
    // Rounds up to whole seconds: 2000 ms shows 2, 2001 ms shows 3.
    const qint64 seconds = (m_totalMs + 999) / 1000;
    ShowLine(m_link.memo(),
             QStringLiteral("Total de poincons = %1 temps = %2").arg(m_recordsReceived).arg(seconds));
}

// Fetches one record per turn until the end packet. False, which brings a retry, is returned only
// when the opening enquiry fails; once the loop starts each exit returns true, so tryClock does
// not start the fetch again.
bool PollSession::Poll_clock() {
    TextSink& memo = m_link.memo();
    TimeSource& time = m_link.time();
    if (!m_link.enquire()) {
        m_link.close();
        return false;
    }
    m_errorCounter = 0;
    for (;;) {
        if (stopAfterPacket())
            return true;
        const qint64 noted = time.nowMs();
        QByteArray packet;
        ShowChar(memo, '+');
        time.wait(m_clock.Wait_rx);
        m_link.sendControl(ControlByte::ENQ);
        const int received = m_link.ReceivePacket(packet, kMaxPacket, kPacketTimeoutSeconds);
        const bool failed = ShowLinkError(memo, received, m_link.port());
        if (failed) {
            // Failures add up over the whole fetch, as a good packet does not reset the count.
            // With a limit of 2 the third one ends it.
            if (++m_errorCounter > kMaxReceiveErrors) {
                ShowLine(memo, QString());
                showTotals();
                m_link.close();
                errorBox(QStringLiteral("Erreur de communication"));
                return true;
            }
        }
        m_totalMs += time.nowMs() - noted;
        if (failed)
            continue;
        if (!isEndOfRecords(packet)) {
            // Counted before Write_data, so refused and already imported records are in the total.
            ++m_recordsReceived;
            Write_data(packet);
            continue;
        }
        m_link.sendControl(ControlByte::EOT);
        ShowLine(memo, QString());
        showTotals();
        return true;
    }
}

// The records received so far are stored; the clock keeps the others for the next fetch.
bool PollSession::stopAfterPacket() {
    if (!stopRequested())
        return false;
    m_link.sendControl(ControlByte::EOT);
    ShowLine(m_link.memo(), QString());
    ShowLine(m_link.memo(), QStringLiteral("Communication arrêtée à la demande de l'utilisateur"));
    showTotals();
    m_link.close();
    return true;
}

// The data file comes first and its failure does not stop the import, so the table can still take
// a record that the file missed.
void PollSession::Write_data(const QByteArray& packet) {
    TextSink& memo = m_link.memo();
    const PunchRecord record = PunchRecord::fromPacket(packet, m_clock.Num_succ);
    const QByteArray line = record.dataFileLine();
    if (!m_files.append(line)) {
        startLine();
        ShowLine(memo, QStringLiteral("Erreur d'écriture du fichier de données ") + m_files.lastError());
    }

    ImportRow row;
    const RecordRefusal refusal = record.toImportRow(row, m_options.kind, m_options.dateFormat);
    if (refusal != RecordRefusal::None) {
        startLine();
        ShowLine(memo, QStringLiteral("Enregistrement refusé (") + refusalText(refusal) +
                           QStringLiteral(") : ") + QString::fromLatin1(line.chopped(2)));
        // A refused record does not enter m_notStored, so it leaves the clock's result unchanged.
        return;
    }
    bool exists = false;
    if (!m_store.importExists(row.key(), exists)) {
        recordNotStored(line);
        return;
    }
    // A record already in the table is passed over silently, so fetching it twice does not
    // duplicate it.
    if (!exists && !m_store.insertImport(row))
        recordNotStored(line);
}

bool PollSession::UploadSuper() {
    TextSink& memo = m_link.memo();
    TimeSource& time = m_link.time();
    int branch = m_options.SelSucc;
    // The poll program takes the branch from the store; otherwise the selected SelSucc stands and
    // systemBranch is not called.
    if (m_options.kind == PollProgramKind::PollProgram && !m_store.systemBranch(branch)) {
        ShowLine(memo, m_store.lastError());
        return false;
    }
    QList<int> cards;
    // The cards are read before the enquiry, so after a store failure no exchange has been
    // started.
    if (!m_store.supervisorCards(branch, cards)) {
        ShowLine(memo, m_store.lastError());
        return false;
    }
    if (!m_link.enquire()) {
        m_link.close();
        return false;
    }
    for (qsizetype i = 0; i < cards.size(); ++i) {
        ShowLine(memo, QStringLiteral("Numéro de carte : %1").arg(cards.at(i)));
        time.wait(m_clock.Wait_rx);
        // Numbers run up from 608 and the card follows unpadded: a first card 4512 goes as
        // ">06084512", and the third card's packet starts with ">0610".
        m_link.TransmitPacket(">0" + QByteArray::number(608 + i) + QByteArray::number(cards.at(i)));
        time.wait(m_clock.Wait_rx);
    }
    ShowLine(memo, QStringLiteral("%1 Cartes envoyes au poincon").arg(cards.size()));
    m_link.TransmitPacket(">0" + QByteArray::number(609 + cards.size()) + " ");
    time.wait(m_clock.Wait_rx);
    m_link.sendControl(ControlByte::EOT);
    return true;
}

bool PollSession::SetDateTime() {
    TimeSource& time = m_link.time();
    if (!m_link.enquire()) {
        m_link.close();
        return false;
    }
    const QDateTime now = time.currentDateTime();
    const int weekday = now.date().dayOfWeek() % 7;  // 0 = Sunday
    // A Wednesday at 14:05:09 gives "=3", the six date digits, then "140509"; hours run from 00 to
    // 23.
    const QByteArray packet =
        "=" + QByteArray::number(weekday) + now.toString(QStringLiteral("yyMMddhhmmss")).toLatin1();
    ShowLine(m_link.memo(),
             QStringLiteral("La nouvelle date et heure sont : ") + m_options.dateFormat.formatDateTime(now));
    time.wait(m_clock.Wait_rx);
    m_link.TransmitPacket(packet);
    time.wait(m_clock.Wait_rx);
    m_link.sendControl(ControlByte::EOT);
    return true;
}

}  // namespace chronodex::clock
