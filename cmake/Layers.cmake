# The table of layers: for each library of src/, the libraries of ours it may link. The rows go
# from the bottom layer up, and a row names only rows written before it. chronodex_check_layers(),
# called once every target exists, stops the configure step at any other link, naming both
# libraries; so an upward or sideways link is a change to this table, made on purpose, with its
# reason beside it.
include(${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake)

chronodex_layer(fileio)
chronodex_layer(calc)
chronodex_layer(db fileio)
chronodex_layer(clockprotocol)
# The typed records of the tables that several layers write (Import.DB: the poll store, the import
# and the conversion), so that those layers need not link each other.
chronodex_layer(tables calc db fileio)
chronodex_layer(clock clockprotocol db fileio tables)
# The demo installation writes its sample punch data files as a poll writes them, with the poll's
# own record and writer (PunchRecord, PunchDataFiles), rather than a copy of their format that
# could drift from it. clock links nothing of core, so the link goes one way.
chronodex_layer(core db clock clockprotocol fileio)
chronodex_layer(printerchoice db)
# A restore that replaced the store journals itself into the restored store.
chronodex_layer(backup db fileio tables)
chronodex_layer(export db fileio)
chronodex_layer(import calc db fileio tables)
chronodex_layer(punch db calc tables)
chronodex_layer(maintenance db core fileio)
# A folder migration journals itself into the store it made.
chronodex_layer(migration db core fileio tables)
chronodex_layer(tools)
chronodex_layer(reports calc db core fileio)
# Every data window is bound to the shared data module (TMasterData: the store, its closing and
# reopening, the date format), which has no Qt Widgets and links nothing of ui.
chronodex_layer(ui db core printerchoice)
chronodex_layer(migrationwindows migration core db ui)
# The main window opens the migration's offer at start-up and from the alias window.
chronodex_layer(corewindows core db ui migration migrationwindows printerchoice)
chronodex_layer(clockwindows clock clockprotocol ui core db)
# An import window journals the import it has run (the journal of tables).
chronodex_layer(importwindows import ui core db tables)
chronodex_layer(backupwindows backup ui db)
chronodex_layer(maintenancewindows maintenance ui core)
chronodex_layer(toolswindows tools ui core)
# The model window tries its edited rules on the stored punch days (the preview of the punch
# library) before they are saved.
chronodex_layer(masterdata ui core corewindows db punch calc)
chronodex_layer(punchwindows punch corewindows ui core db)
# An export offers to close the period it has just written (the closed dates of tables).
chronodex_layer(exportwindows export corewindows ui core db tables)
chronodex_layer(reportswindows reports export ui core corewindows printerchoice db)
