// Answering the program's file dialog on the Qt backend as a person does: the file's path typed
// into the name field, then the dialog accepted.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QString>

// selectFile alone leaves the name field as it is once the field has the keyboard (so as not
// to overwrite what a person types), and a dialog accepted with an empty field opens the
// folder instead of answering; whether the field has the keyboard yet depends on the timing
// of the dialog's activation, so the path is typed into the field as well.
inline void chooseFile(QFileDialog* dialog, const QString& path) {
    dialog->selectFile(path);
    if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit")) field->setText(path);
    static_cast<QDialog*>(dialog)->accept();
}
