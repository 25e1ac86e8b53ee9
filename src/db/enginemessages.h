#pragma once

#include <QString>

namespace chronodex::db::messages {

// Every message of the data engine in one place, in French as the rest of the system's texts:
// each keeps its details (table, field, value, file) inside a sentence a clerk understands.

QString keyViolation(const QString& table);
QString unknownTable(const QString& table);
QString unknownTableIn(const QString& table, const QString& folder);
QString unknownField(const QString& field, const QString& table);
QString fieldNotLogical(const QString& field, const QString& table);
QString unknownIndex(const QString& index, const QString& table);
QString noIndexForFields(const QString& fields, const QString& table);
QString noIndexForKey(const QString& table);
QString masterNotOpen(const QString& table);
QString linkLongerThanIndex(const QString& table, const QString& master);
QString tableClosed(const QString& table);
QString notEditing(const QString& table);
// A record read with only some of its fields cannot be changed or written back.
QString partialRecord(const QString& table);
QString noRecordToDelete(const QString& table);
QString recordDeletedByOther(const QString& table);
QString heldChangesPending(const QString& table);
QString dbaseOfExportFolder(const QString& table);
QString emptySystemRecord();

QString valueDoesNotFit(const QString& field, const QString& table, const QString& why);
QString textTooLong(int length, int size);
QString controlCharacter(char16_t code, qsizetype position);
QString outsideRange(const QString& value, const QString& low, const QString& high);
QString notFinite();
QString notTimeOfDay(double value);
QString notDate(const QString& value);
QString wrongKind(const QString& value, const QString& kind);

// Filter texts.
QString filterRefused(const QString& text, const QString& table, const QString& why);
QString filterUnexpected(const QString& rest);
QString filterMissingParenthesis();
QString filterIncomplete();
QString filterUnknownField(const QString& field, const QString& table);
QString filterNeedsComparison(const QString& field);
QString filterMissingValue();
QString filterUnterminatedText();
QString filterWrongKind(const QString& value, const QString& kind, const QString& field);
QString filterTextNeedsQuotes(const QString& field);

QString noChronodexData(const QString& folder);
QString unknownAlias(const QString& alias);
QString storeNotOpen();
QString storeNotOpenFor(const QString& table);
QString noTransactionToCommit();
QString transactionRolledBack();
QString cannotCreateFolder(const QString& folder);
QString cannotCreateFile(const QString& file);
QString cannotCopyStore(const QString& file, const QString& why);
QString cannotOpenStore(const QString& file, const QString& why);
QString storeFailure(const QString& doing, const QString& why);
// What the store was doing when it failed, for storeFailure().
QString reading(const QString& table);
QString counting(const QString& table);
QString writing(const QString& table);
QString deletingFrom(const QString& table);
QString preparingStatement();
QString startingTransaction();
QString settingUpStore(const QString& file);
QString savingChanges();
// Who uses the store, and a store that can only be read.
QString storeInUse(const QString& file);
QString storeBeingRestored(const QString& file);
QString cannotOpenLockFile(const QString& file, const QString& why);
QString cannotLockStore(const QString& file, const QString& why);
QString storeReadOnly(const QString& file, const QString& doing);
QString cannotRemoveFile(const QString& file);
QString cannotReplaceStore(const QString& file, const QString& restored, const QString& why);
// A restored store that fails its checks and does not take the place of `file`.
QString restoredStoreUnsound(const QString& file, const QString& why);
// The layout version of a store (schemaversion.h).
QString storeTooNew(const QString& store, int storeVersion, int programVersion);
QString cannotBackUpBeforeUpgrade(const QString& store, const QString& why);
QString notARegularFile();
QString upgradingStore(const QString& store, int fromVersion);
QString cannotUpgradeStore(const QString& store, int version);
QString tableDamaged(const QString& table, const QString& finding);
// The online copy of a restored store into the store in place failed.
QString cannotCopyIntoStore(const QString& file, const QString& why);
// The reason of an SQLite result code in words; `detail` (SQLite's own text) for the rest.
QString storeReason(int sqliteResult, const QString& detail);

QString cannotReadSettings(const QString& file);
// A file read as input (settings, import, load) that cannot be opened, or that is no regular file.
QString cannotReadInput(const QString& file, const QString& why);
QString notRegularInput(const QString& file, const QString& kind);
// A line of an input file longer than any line of its kind can be.
QString lineTooLong(const QString& file, qint64 line, qint64 limit);
// A settings file reached through a link that leads nowhere.
QString settingsLinkDangling(const QString& file, const QString& target);
QString cannotWriteSettings(const QString& file);
QString cannotCreateSettingsFolder(const QString& file);
QString settingsFileBusy(const QString& file);
QString settingsLockUnusable(const QString& file, const QString& lockFile);

// The start-up checks of a store.
QString missingFields(const QString& table, const QString& fields);
QString readingIndex(const QString& index);

// The dBASE file poin01.dbf.
QString dbaseFileError(const QString& doing, const QString& file);
QString dbaseCreate();
QString dbaseDefineFields();
QString dbaseOpen();
QString dbaseEmpty();
QString dbaseReplace();
QString dbaseWrite();
QString dbaseValueOutside(const QString& field, const QString& value, const QString& low,
                          const QString& high);

// A store on a PostgreSQL server.
QString badServerAddress(const QString& address, const QString& why);
QString passwordInAddress();
QString passwordInAlias();
QString unknownServerOption(const QString& option);
QString serverAddressWithoutDatabase(const QString& address);
QString serverAliasWithoutDatabase();
QString cannotReachServer(const QString& server, const QString& why);
// The server dropped the connection during `doing`, which may or may not have been done;
// `reconnected` says whether the connection is back for the next try.
QString connectionLost(const QString& doing, bool reconnected);
QString serverStoreNotEmpty(const QString& server, const QString& table);
QString serverStoreWithoutTables(const QString& server);
QString copyTargetNotEmpty(const QString& table);
QString copyCountMismatch(const QString& table, qint64 read, qint64 written);

// A bulk load into an empty table.
QString bulkLoadNotEmpty(const QString& table);
QString bulkLoadOutsideTransaction(const QString& table);
// A table that a rebuild could not make sound.
QString tableStillDamaged(const QString& table, const QString& findings);
}  // namespace chronodex::db::messages
