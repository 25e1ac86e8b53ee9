/*
 * Runs whole poll sessions against a simulated clock and checks the results on both sides: the
 * store, memo, error boxes and data file here, and the log of received packets there.
 * SimulatorFixture::start() builds the chain from the bottom up (simulator, port mapped as COM1,
 * time source, link, session), and serve() then runs one operation on the clock of branch 12. A
 * fault is chosen by passing the simulator an option, so start() has to come before serve().
 * ListeningPort lets a test react to the traffic itself, for instance to change the pace of time
 * in the middle of a dialogue.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "clock/memorypollstore.h"
#include "clock/pollsession.h"
#include "clock/qtserialport.h"
#include "clockfixture.h"
#include "clockprotocol/clocklink.h"
#include "clockprotocol/linkresult.h"
#include "clockprotocol/textsink.h"
#include "scaledtimesource.h"
#include "simulatorprocess.h"

using namespace chronodex::clock;

namespace {

// The first two records carry only a card, as in "@1001". The third starts with "A55", which the
// fetch test expects back as Id "A" and Super_id 55.
const QByteArrayList kRecords = {"@1001 03030508000", "@1002 03030508050", "A55 1002 7 42 03030517301"};

ClockRecord simulatedClock(int branch, const QString& port = "COM1") {
    ClockRecord clock = cableClock(branch, port);
    clock.Desc = "Simulateur";
    clock.Parity = "Even";
    clock.Wait_rx = 100;
    // Branch 12 gives "clock12.dat", the name dataFileLines() looks for in the fixture's folder.
    clock.Filename = QStringLiteral("clock%1.dat").arg(branch);
    clock.Active = true;
    return clock;
}

// The serial layer on the simulator's pseudo-terminal, with an ear on what crosses it: the test
// hears each byte the session reads and each time it sends.
class ListeningPort : public SerialPort {
public:
    explicit ListeningPort(const PortNameMap& names) : m_port(names) {}

    int reset(int port, int rxBufferSize, int txBufferSize) override {
        return m_port.reset(port, rxBufferSize, txBufferSize);
    }
    int baud(int baudCode) override { return m_port.baud(baudCode); }
    int parms(int parity, int stopCode, int dataBits) override {
        return m_port.parms(parity, stopCode, dataBits);
    }
    int flow(char flowChar) override { return m_port.flow(flowChar); }
    int dtr(char action) override { return m_port.dtr(action); }
    int rts(char action) override { return m_port.rts(action); }
    // The hook runs before the byte leaves, so whatever a test sets there, such as the time scale,
    // already holds when the byte goes out.
    int putc(char byte) override {
        if (onSend)
            onSend();
        return m_port.putc(byte);
    }
    int puts(const QByteArray& bytes) override {
        if (onSend)
            onSend();
        return m_port.puts(bytes);
    }
    int getc() override {
        const int c = m_port.getc();
        // A negative value is a result code and not a byte, so the listener does not hear it.
        if (c >= 0 && onRead)
            onRead(static_cast<char>(c));
        return c;
    }
    int rxClear() override { return m_port.rxClear(); }
    void done() override { m_port.done(); }
    int winError(QString& text) override { return m_port.winError(text); }
    void waitForInput(int maxMs) override { m_port.waitForInput(maxMs); }

    std::function<void()> onSend;
    std::function<void(char)> onRead;

private:
    QtSerialPort m_port;
};

// A session over the serial layer on the simulator's pseudo-terminal, as COM1.
struct SimulatorFixture : testing::Test {
    // The order of these members matters. They are destroyed in reverse, so the session goes
    // before the link and store it was built on, the link before the port, time source and memo,
    // and the port before the simulator at its other end.
    QTemporaryDir dir;
    std::unique_ptr<SimulatorProcess> simulator;
    std::unique_ptr<ListeningPort> port;
    std::unique_ptr<ScaledTimeSource> time;
    MemoLines memo;
    MemoryPollStore store;
    std::unique_ptr<ClockLink> link;
    std::unique_ptr<PollSession> session;
    QStringList boxes;
    ClockRecord clock = simulatedClock(12);

    // Time runs at its real pace unless a test says otherwise: the simulator then has the link's
    // whole time-outs to answer, however loaded the machine, and a session whose every question
    // is answered loses nothing by it. Only a test that sits out time-outs that no answer ends
    // makes time run faster.
    void start(const QStringList& faults = {}, const QByteArrayList& records = kRecords, int scale = 1) {
        simulator = std::make_unique<SimulatorProcess>(records, faults);
        ASSERT_TRUE(simulator->started());
        PortNameMap names;
        names.set("COM1", simulator->path());
        port = std::make_unique<ListeningPort>(names);
        time = std::make_unique<ScaledTimeSource>(scale);
        link = std::make_unique<ClockLink>(*port, *time, memo);
        PollSessionOptions options;
        options.dataFolder = dir.path();
        options.SelSucc = 12;
        options.errorBox = [this](const QString& text) { boxes.append(text); };
        session = std::make_unique<PollSession>(*link, store, options);
    }

    bool serve(int operation) {
        session->setOperation(operation);
        return session->Poll_specific_clock(clock);
    }

    int dataFileLines() const {
        QFile file(dir.filePath(clock.Filename));
        // -1 means that the file could not be opened, which keeps it apart from a file that exists
        // but holds no line (0).
        return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count("\r\n")) : -1;
    }
};

using SimulatedFetch = SimulatorFixture;

TEST_F(SimulatedFetch, FetchesEveryRecordAndEndsTheDialogue) {
    start();
    EXPECT_TRUE(serve(PollOperation::FetchPunches));
    // An ASSERT, because the at() calls below need all three elements to exist.
    ASSERT_EQ(store.imports.size(), 3);
    EXPECT_EQ(store.imports.at(0).Card_id, 1001);
    EXPECT_EQ(store.imports.at(2).Id, "A");
    EXPECT_EQ(store.imports.at(2).Super_id, 55);
    EXPECT_EQ(dataFileLines(), 3);
    EXPECT_TRUE(memo.text().contains("Total de poincons = 3 temps = "));
    EXPECT_TRUE(simulator->waitForEnd());
    EXPECT_EQ(simulator->received(), (QByteArrayList{"?001", "<EOT>"}));
}

TEST_F(SimulatedFetch, SecondFetchAddsNoDuplicateButArchivesAgain) {
    // The simulator serves two dialogues with the same records, so the second fetch brings only
    // records the store already has: the imports stay at 3 while a second archive file appears.
    start({"--sessions", "2"});
    EXPECT_TRUE(serve(PollOperation::FetchPunches));
    time->wait(60000);  // the next service starts a minute later
    EXPECT_TRUE(serve(PollOperation::FetchPunches));
    EXPECT_EQ(store.imports.size(), 3);
    const QStringList archives = QDir(dir.filePath("Archive")).entryList(QDir::Files);
    EXPECT_EQ(archives.size(), 2);
}

TEST_F(SimulatedFetch, ThreeFailedReceivesStopTheFetch) {
    // Packet 1 is good and the next three are spoiled, so one record is imported before the fetch
    // gives up. The session still returns true, and no EOT is sent.
    start({"--wrong-bcc", "2,3,4"});
    EXPECT_TRUE(serve(PollOperation::FetchPunches));
    EXPECT_EQ(store.imports.size(), 1);
    EXPECT_EQ(boxes, QStringList{"Erreur de communication"});
    EXPECT_TRUE(memo.text().contains("Total de poincons = 1 temps = "));
    EXPECT_FALSE(simulator->received().contains("<EOT>"));
}

TEST_F(SimulatedFetch, NoiseLowCheckAndLongPacketAreSurvived) {
    // Each of the three packets has a fault of its own, and none of them may cost a record or
    // raise an error box.
    start({"--noise", "1", "--low-bcc", "2", "--long-packet", "3"});
    EXPECT_TRUE(serve(PollOperation::FetchPunches));
    EXPECT_EQ(store.imports.size(), 3);
    EXPECT_EQ(dataFileLines(), 3);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SimulatedFetch, ResendAfterNakLosesNoRecord) {
    start({"--wrong-bcc", "1", "--resend-on-nak"});
    EXPECT_TRUE(serve(PollOperation::FetchPunches));
    EXPECT_EQ(store.imports.size(), 3);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SimulatedFetch, ClockThatNeverAnswersIsTriedThreeTimes) {
    start({"--no-answer"}, kRecords, 10);
    EXPECT_FALSE(serve(PollOperation::FetchPunches));
    EXPECT_EQ(memo.text().count("Essai #"), 3);
    EXPECT_EQ(memo.text().count("Erreur inconnue -100."), 3);
    // The pause is counted in the link's own time: 12000 is expected although time runs ten times
    // as fast here.
    EXPECT_EQ(time->waits.count(12000), 3);
    // 0 and not -1: the data file is created even when the clock sends nothing.
    EXPECT_EQ(dataFileLines(), 0);
    EXPECT_TRUE(simulator->waitForReceived(3));
    EXPECT_EQ(simulator->received(), (QByteArrayList{"?001", "?001", "?001"}));
}

TEST_F(SimulatedFetch, SecondOpenOfTheSamePortIsRefused) {
    start();
    PortNameMap names;
    names.set("COM1", simulator->path());
    QtSerialPort first(names);
    QtSerialPort second(names);
    // Index 0 resolves to COM1, the one name in the map. Both ports therefore aim at the same
    // terminal, and the second can open it only after the first has called done().
    EXPECT_EQ(first.reset(0, 1024, 1024), 0);
    EXPECT_EQ(second.reset(0, 1024, 1024), LinkResult::AlreadyOpen);
    first.done();
    EXPECT_EQ(second.reset(0, 1024, 1024), 0);
}

struct CardsCase {
    QList<int> cards;
    QByteArrayList received;
};

class SimulatedSupervisors : public SimulatorFixture, public testing::WithParamInterface<CardsCase> {};

TEST_P(SimulatedSupervisors, ClockReceivesTheCards) {
    start();
    // The rows carry branch 12, the branch of the fixture's clock.
    for (int card : GetParam().cards)
        store.cards.append({12, card, true});
    EXPECT_TRUE(serve(PollOperation::LoadSupervisors));
    EXPECT_TRUE(simulator->waitForEnd());
    EXPECT_EQ(simulator->received(), GetParam().received);
}

// The digits after ">06" run 08, 09, 10 for the three cards, followed by the card itself: card 22
// gives ">060922". The closing line carries 12, which is 9 plus the three cards. With no card it
// carries 09, so an empty list still sends a closing line.
INSTANTIATE_TEST_SUITE_P(
    Cards, SimulatedSupervisors,
    testing::Values(CardsCase{{11, 22, 33}, {"?001", ">060811", ">060922", ">061033", ">0612 ", "<EOT>"}},
                    CardsCase{{}, {"?001", ">0609 ", "<EOT>"}}));

using SimulatedClockTime = SimulatorFixture;

TEST_F(SimulatedClockTime, ClockReceivesWeekdayDateAndTime) {
    start();
    EXPECT_TRUE(serve(PollOperation::SetClockTime));
    EXPECT_TRUE(simulator->waitForEnd());
    const QByteArrayList received = simulator->received();
    ASSERT_EQ(received.size(), 3);
    EXPECT_TRUE(received.at(1).startsWith("=30303050907")) << received.at(1).constData();
    // The prefix above covers 12 of the 14 characters; the last two depend on how far time has run
    // and are left open.
    EXPECT_EQ(received.at(1).size(), 14);
    EXPECT_EQ(received.at(2), "<EOT>");
}

using SimulatedModem = SimulatorFixture;

TEST_F(SimulatedModem, DialsThenFetches) {
    start({"--modem"});
    clock.Conn_type = "Modem";
    clock.Phone_number = "5551234";
    clock.Modem_type = "AT&F!";
    EXPECT_TRUE(serve(PollOperation::FetchPunches));
    EXPECT_EQ(store.imports.size(), 3);
    EXPECT_TRUE(memo.text().contains("Composition 5551234\nConnexion etablie ..."));
    EXPECT_TRUE(simulator->waitForEnd());
    const QByteArrayList received = simulator->received();
    // The set-up string is "AT&F!", but the modem is expected to receive it without the "!".
    EXPECT_TRUE(received.contains("AT&F"));
    EXPECT_TRUE(received.contains("AT"));
    EXPECT_TRUE(received.contains("ATDT5551234"));
    // From the dial command on, the dialogue must be the same as over a cable.
    EXPECT_EQ(received.mid(received.indexOf("ATDT5551234") + 1), (QByteArrayList{"?001", "<EOT>"}));
}

TEST_F(SimulatedModem, FailedDialIsRetriedThreeRoundsPerAttempt) {
    // Each round the modem has 2 s to answer "OK", then the link sits out 40 s for a "CONNECT"
    // that never comes. Time runs at its real pace while an answer may still come, and fast
    // once the modem has answered the dial with "NO CARRIER", until the computer speaks again.
    start({"--modem", "--connect-text", "NO CARRIER"});
    QByteArray heard;
    port->onSend = [&] {
        // Forgetting the earlier text at each send keeps an old "NO CARRIER" from speeding up the
        // next round while its answer is still due.
        heard.clear();
        time->setScale(1);
    };
    port->onRead = [&](char c) {
        heard.append(c);
        // The text arrives byte by byte, so it can be recognised only in what has been gathered
        // since the last send.
        if (heard.contains("NO CARRIER"))
            time->setScale(400);
    };
    clock.Conn_type = "Modem";
    clock.Phone_number = "5551234";
    EXPECT_FALSE(serve(PollOperation::FetchPunches));
    EXPECT_EQ(memo.text().count("Essai #"), 3);
    // Three attempts of three rounds each make nine failed dials.
    EXPECT_EQ(memo.text().count("Erreur de composition ou de connexion ..."), 9);
    EXPECT_TRUE(store.imports.isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
    // The application object has to exist before the tests use Qt's processes and event handling,
    // hence a main of its own.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
