#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QPushButton;
class QTreeView;

namespace chronodex::core {

// The folder chooser of the alias window: the file system's roots and mount points, a folder
// tree, the files of the current folder and the current folder itself. In mode "QTA" only a
// folder holding the tables can be chosen (green label, OK enabled; otherwise red, OK disabled).
class TDlgChooseAlias : public QDialog {
    Q_OBJECT
public:
    TDlgChooseAlias(const QString& mode, const QString& startFolder, QWidget* parent = nullptr);

    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);
    QPushButton* okButton() const { return m_ok; }
    QLabel* folderLabel() const { return m_label; }

private:
    void driveChosen(int index);

    QString m_mode;
    QString m_folder;
    QComboBox* m_drives;
    QFileSystemModel* m_dirs;
    QFileSystemModel* m_files;
    QTreeView* m_tree;
    QListView* m_list;
    QLabel* m_label;
    QPushButton* m_ok;
};

}  // namespace chronodex::core
