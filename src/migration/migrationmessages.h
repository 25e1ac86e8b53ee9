#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace chronodex::migration::messages {

// The migration's texts for the clerk and the report, in French like the rest of the system.

// Values that cannot be read from a record.
QString notANumber();
QString notLogical();
QString notADate();
QString notATime();
QString typeNotRead(const QString& type, int length);

// Fields of a table that do not meet the store's.
QString fieldNotInStore(const QString& field);
QString fieldMissing(const QString& field);
QString fieldTypeDiffers(const QString& field, const QString& paradoxType, const QString& storeType);
QString keyRefused();

// A table that cannot be read.
QString cannotOpenTable(int systemError);
QString notRegularFile(std::uint32_t fileType);
QString blockLoop(qint64 block);
QString badBlock(qint64 block);
QString twoSpellings(const QStringList& files);
QString notParadox(const QString& detail);
QString encrypted();
QString truncated(qint64 expectedBytes, qint64 actualBytes);
QString recordUnreadable(qint64 record, qint64 announced);
QString countMismatch(qint64 announced, qint64 inBlocks);
QString badLayout(qint64 fieldBytes, qint64 recordSize);
QString unknownCodePage(const QString& codePage);
QString notInCodePage(const QString& codePage);
QString readerMissing(const QString& program, const QString& why);
QString readerGarbled();
QString readerCrashed();
QString readerEndedEarly(int status);
QString readerHung(int seconds);
QString stopped();

// The migration as a whole.
QString noParadoxTables(const QString& folder);
QString storeHoldsPunchDays(const QString& folder);
QString dbaseLeftAlone(const QString& file);

}  // namespace chronodex::migration::messages
