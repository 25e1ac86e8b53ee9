/*
 * Lets the user choose a folder through a drive list, a folder tree and a list of files that
 * follow one current folder. A choice in the drive list or the tree goes to setFolder, which
 * stores the path, brings the views and the label in line and, in mode "QTA", decides on the OK
 * button. The tree and the list have a model each, since one shows only folders and the other only
 * files.
 */
#include "tdlgchoosealias.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/aliasediting.h"
#include "migration/foldermigration.h"
#include "ui/uicolors.h"

namespace chronodex::core {

TDlgChooseAlias::TDlgChooseAlias(const QString& mode, const QString& startFolder, QWidget* parent)
    : QDialog(parent),
      m_mode(mode),
      m_drives(new QComboBox(this)),
      m_dirs(new QFileSystemModel(this)),
      m_files(new QFileSystemModel(this)),
      m_tree(new QTreeView(this)),
      m_list(new QListView(this)),
      m_label(new QLabel(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(QStringLiteral("Choisissez l'alias"));
    ui::paintBackground(this, ui::lightBlue());
    // The drive list of this platform: its roots and mount points.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            m_drives->addItem(volume.rootPath());
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_dirs->setRootPath(QDir::rootPath());
    m_tree->setModel(m_dirs);
    // Column 0 is the name; the details after it are hidden.
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->header()->hide();
    m_files->setFilter(QDir::Files);
    m_list->setModel(m_files);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_drives);
    auto* panes = new QHBoxLayout;
    panes->addWidget(m_tree, 2);
    panes->addWidget(m_list, 1);
    column->addLayout(panes);
    column->addWidget(m_label);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    setFixedSize(560, 420);

    // activated comes only from the user, so filling the list above moves nothing, and choosing
    // the same drive again returns to its root.
    connect(m_drives, &QComboBox::activated, this, &TDlgChooseAlias::driveChosen);
    // The selection model exists only once the tree has its model, so this must stay after
    // setModel.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { setFolder(m_dirs->filePath(current)); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Last, because it uses the models, the label and OK; in mode "QTA" the starting folder is
    // thus judged before the dialog is shown.
    setFolder(startFolder.isEmpty() ? QDir::homePath() : startFolder);
}

void TDlgChooseAlias::driveChosen(int index) {
    setFolder(m_drives->itemText(index));
}

void TDlgChooseAlias::setFolder(const QString& folder) {
    // A relative path is resolved against the working directory, so folder() gives an absolute
    // one.
    m_folder = QDir(folder).absolutePath();
    const QModelIndex at = m_dirs->index(m_folder);
    if (at.isValid() && m_tree->currentIndex() != at) {
        // Without the blocker, setCurrentIndex would send currentChanged and enter setFolder
        // again. When the call comes from the tree, its current index is already `at` and this
        // block is skipped.
        const QSignalBlocker quiet(m_tree->selectionModel());
        m_tree->setCurrentIndex(at);
        m_tree->scrollTo(at);
    }
    // An index belongs to one model, so `at` cannot serve here; setRootPath returns the folder's
    // index in the file model.
    m_list->setRootIndex(m_files->setRootPath(m_folder));
    m_label->setText(m_folder);
    if (m_mode == QLatin1String("QTA")) {
        // An older installation's Paradox folder may be chosen too: the alias window then offers
        // to carry its tables into a new store.
        const bool holds = aliasediting::folderHoldsTables(m_folder) ||
                           migration::FolderMigration::holdsParadoxTables(m_folder);
        m_label->setStyleSheet(holds ? QStringLiteral("color: green") : QStringLiteral("color: red"));
        // In other modes OK is left enabled whatever the folder holds.
        m_ok->setEnabled(holds);
    }
}

}  // namespace chronodex::core
