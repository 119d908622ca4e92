#include "FormHarness.h"

#include "core/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

FormHarness::FormHarness() : previousDir_(QDir::currentPath()) {
    QStandardPaths::setTestModeEnabled(true);
    QDir::setCurrent(workDir_.path());
    MessageBox::clearShown();
    form_ = std::make_unique<TCacheFindForm>();
}

FormHarness::~FormHarness() {
    form_.reset();
    QDir::setCurrent(previousDir_);
}

void FormHarness::setPath(const QString& path) {
    form_->cbPath->lineEdit()->clear();
    QTest::keyClicks(form_->cbPath->lineEdit(), path);
}

void FormHarness::search() {
    form_->bSearch->click();
}

QStringList FormHarness::column(int column) const {
    QStringList out;
    for (int i = 0; i < form_->lwFiles->topLevelItemCount(); ++i) {
        out << form_->lwFiles->topLevelItem(i)->text(column);
    }
    return out;
}

QStringList FormHarness::captions() const {
    return column(0);
}

QString FormHarness::status() const {
    return form_->sbPanel0->text();
}

QStringList HistoryOf(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

void Expect(int n) {
    for (int i = 0; i < n; ++i)
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
}
