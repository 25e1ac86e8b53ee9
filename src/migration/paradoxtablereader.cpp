/*
 * Reads a Paradox table by running a separate program on it and decoding the frames that program
 * writes to its standard output. A file that makes the program crash or hang therefore ends in an
 * error message, while the migration goes on. The stream must be one header, then batches of
 * records, then an end frame with the count; a failure frame may take the place of the rest.
 * read() gathers the bytes, checks this order and the counts, and hands header and records to the
 * caller's two functions, either of which can stop the run.
 */
#include "paradoxtablereader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "migrationmessages.h"
#include "readerframes.h"

namespace chronodex::migration {

namespace {

const char* const kProgramName = "chronodex-pxread";

// Layout: 10 fixed bytes, then per field a type byte, a 2-byte length, a name length byte and the
// name, then the language driver behind its own length byte. Fields "ID" and "NAME" with an 8-byte
// driver take 10 + 6 + 8 + 9 = 33 bytes. Fields are appended, so `out` must come in with none.
bool parseHeader(const QByteArray& payload, ParadoxTableHeader* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(payload.constData());
    const qsizetype size = payload.size();
    if (size < 10)
        return false;
    out->codePage = int(frames::getU16(p));
    out->recordCount = qint64(frames::getU32(p + 2));
    out->recordSize = int(frames::getU16(p + 6));
    const int fieldCount = int(frames::getU16(p + 8));
    qsizetype at = 10;
    int total = 0;
    for (int i = 0; i < fieldCount; ++i) {
        if (at + 4 > size)
            return false;
        ParadoxField f;
        f.type = p[at];
        f.length = int(frames::getU16(p + at + 1));
        const int nameLength = p[at + 3];
        at += 4;
        if (at + nameLength > size)
            return false;
        f.name = payload.mid(at, nameLength);
        at += nameLength;
        total += f.length;
        out->fields.append(f);
    }
    // The first test proves that the length byte exists before the second one reads it.
    if (at + 1 > size || at + 1 + p[at] > size)
        return false;
    out->languageDriver = payload.mid(at + 1, p[at]);
    at += 1 + p[at];
    // No byte may be left over, and the field lengths must add up to the record size: 4 and 20
    // need 24. A size of zero is refused because read() divides by it.
    return at == size && total == out->recordSize && out->recordSize > 0;
}

// Payload: a reason byte, two 4-byte numbers, then free text. What the numbers mean depends on the
// reason: for Truncated, the expected and actual bytes; for CannotOpen, the first is the errno
// value.
QString failureText(const QByteArray& payload) {
    const auto* p = reinterpret_cast<const unsigned char*>(payload.constData());
    if (payload.size() < 9)
        return messages::readerGarbled();
    const auto why = frames::ReadFailure(p[0]);
    const qint64 first = frames::getU32(p + 1);
    const qint64 second = frames::getU32(p + 5);
    const QString detail = QString::fromLocal8Bit(payload.mid(9)).trimmed();
    switch (why) {
        case frames::ReadFailure::CannotOpen:
            return messages::cannotOpenTable(int(first));
        case frames::ReadFailure::NotRegularFile:
            return messages::notRegularFile(std::uint32_t(first));
        case frames::ReadFailure::BlockLoop:
            return messages::blockLoop(first);
        case frames::ReadFailure::BadBlock:
            return messages::badBlock(first);
        case frames::ReadFailure::NotParadox:
            return messages::notParadox(detail);
        case frames::ReadFailure::Encrypted:
            return messages::encrypted();
        case frames::ReadFailure::Truncated:
            return messages::truncated(first, second);
        case frames::ReadFailure::RecordUnreadable:
            return messages::recordUnreadable(first, second);
        case frames::ReadFailure::CountMismatch:
            return messages::countMismatch(first, second);
        case frames::ReadFailure::BadLayout:
            return messages::badLayout(first, second);
    }
    // Reached when the reason byte is none of the known values.
    return messages::readerGarbled();
}

}  // namespace

// The first hit wins. The environment's value is taken without a check, so a wrong path shows up
// only when read() cannot start it.
QString ParadoxTableReader::defaultProgram() {
    const QString fromEnvironment = qEnvironmentVariable("CHRONODEX_PXREAD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // applicationDirPath() needs an application object.
    if (QCoreApplication::instance()) {
        const QString beside =
            QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kProgramName));
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
#ifdef CHRONODEX_PXREAD_BUILD
    if (QFileInfo(QStringLiteral(CHRONODEX_PXREAD_BUILD)).isExecutable())
        return QStringLiteral(CHRONODEX_PXREAD_BUILD);
#endif
    const QString onPath = QStandardPaths::findExecutable(QLatin1String(kProgramName));
    // With nothing found, the bare name is returned, so that read() fails with a message that
    // names the program.
    return onPath.isEmpty() ? QString::fromLatin1(kProgramName) : onPath;
}

bool ParadoxTableReader::fail(const QString& message) {
    m_error = message;
    return false;
}

// True only after an end frame whose count agrees with the header and with the records handed
// over. Records may already have reached onRecords when it returns false, so the caller must be
// able to undo them, as migrateTable does with its transaction.
bool ParadoxTableReader::read(const QString& file, const HeaderSink& onHeader, const RecordSink& onRecords) {
    m_error.clear();
    m_records = 0;
    QProcess child;
    child.setProgram(m_program);
    // The path goes to the child as one argument, never through a shell.
    child.setArguments({file});
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    // The reader checks that it still has this parent once it has asked to die with it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CHRONODEX_PXREAD_PARENT"),
                       QString::number(QCoreApplication::applicationPid()));
    child.setProcessEnvironment(environment);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(m_silenceLimitMs))
        return fail(messages::readerMissing(m_program, child.errorString()));
    const auto stop = [&child] {
        child.kill();
        child.waitForFinished(5000);
    };

    QByteArray buffer;
    // Start of the first frame not yet handled; the bytes before it are spent.
    qsizetype at = 0;
    ParadoxTableHeader header;
    bool sawHeader = false;
    bool ended = false;
    bool finished = false;
    while (!ended) {
        // A whole frame in the buffer?
        const qsizetype available = buffer.size() - at;
        if (available >= frames::kPrefixSize) {
            const auto* p = reinterpret_cast<const unsigned char*>(buffer.constData() + at);
            const char kind = char(p[0]);
            const std::uint32_t length = frames::getU32(p + 1);
            // Tested before the payload has arrived: a garbled length would otherwise keep the
            // loop gathering bytes for a frame that never completes.
            if (length > frames::kMaxPayload) {
                stop();
                return fail(messages::readerGarbled());
            }
            if (available >= frames::kPrefixSize + qsizetype(length)) {
                // Points into the buffer, which later changes: onRecords must copy what it wants
                // to keep.
                const char* payload = buffer.constData() + at + frames::kPrefixSize;
                at += frames::kPrefixSize + length;
                switch (kind) {
                    case frames::Header:
                        if (sawHeader || !parseHeader(QByteArray(payload, length), &header)) {
                            stop();
                            return fail(messages::readerGarbled());
                        }
                        sawHeader = true;
                        if (!onHeader(header)) {
                            stop();
                            return fail(messages::stopped());
                        }
                        break;
                    case frames::Records: {
                        // Without a header there is no record size to divide by, hence the guard
                        // here and as the first test below. With records of 24 bytes, a payload of
                        // 72 holds 3; one of 70 is refused.
                        const int count = sawHeader ? int(length / std::uint32_t(header.recordSize)) : 0;
                        if (!sawHeader || length % std::uint32_t(header.recordSize) != 0 ||
                            m_records + count > header.recordCount) {
                            stop();
                            return fail(messages::readerGarbled());
                        }
                        m_records += count;
                        if (!onRecords(payload, count)) {
                            stop();
                            // Also returned when the caller stopped for a reason of its own;
                            // migrateTable then puts its store error in place of this text.
                            return fail(messages::stopped());
                        }
                        break;
                    }
                    case frames::End:
                        // Three counts must agree: the end frame's, the records handed over and
                        // the header's. If 100 were announced and 96 came, the table is refused.
                        if (!sawHeader || length != 4 ||
                            qint64(frames::getU32(reinterpret_cast<const unsigned char*>(payload))) !=
                                m_records ||
                            m_records != header.recordCount) {
                            stop();
                            return fail(messages::readerGarbled());
                        }
                        ended = true;
                        break;
                    case frames::Failure: {
                        const QString why = failureText(QByteArray(payload, length));
                        stop();
                        return fail(why);
                    }
                    default:
                        stop();
                        return fail(messages::readerGarbled());
                }
                // Drop what has been handled once it is a good part of the buffer.
                if (at > (1 << 20)) {
                    // Removing from the front can move the remaining bytes, so it waits until more
                    // than 1 MiB is spent.
                    buffer.remove(0, at);
                    at = 0;
                }
                // Whole frames still in the buffer are handled before more is read or the child's
                // end is judged.
                continue;
            }
        }
        if (finished) {
            // The child is gone without the end of the table.
            if (child.exitStatus() == QProcess::CrashExit)
                return fail(messages::readerCrashed());
            return fail(messages::readerEndedEarly(child.exitCode()));
        }
        // The limit is on each silence, not on the whole reading: a big table may take far longer
        // as long as bytes keep coming.
        if (child.bytesAvailable() == 0 && !child.waitForReadyRead(m_silenceLimitMs)) {
            if (child.state() == QProcess::NotRunning) {
                // The loop is not left yet: the last bytes are taken below and their frames
                // handled on the next rounds.
                finished = true;
            } else {
                stop();
                return fail(messages::readerHung(m_silenceLimitMs / 1000));
            }
        }
        buffer.append(child.readAll());
    }
    // The table is complete by now, so the exit code is not looked at; a child that lingers is
    // killed.
    child.waitForFinished(m_silenceLimitMs);
    if (child.state() != QProcess::NotRunning)
        stop();
    return true;
}

}  // namespace chronodex::migration
