#include "app/StartWindow.h"

#include "app/CommandLine.h"
#include "base/FileNameCodec.h"
#include "window/CacheFind.h"
#include "core/HistoryList.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {
// The test hook: what the path box shows and its history, one entry a line, as the bytes of the paths.
void PrintPathBoxAndQuit(const TCacheFindForm& form) {
    QString text = QStringLiteral("path box: ") + form.cbPath->currentText() + QLatin1Char('\n');
    for (int i = 0; i < form.cbPath->count(); ++i)
        text += QStringLiteral("history: ") + form.cbPath->itemText(i) + QLatin1Char('\n');
    const QByteArray bytes = FileNameCodec::encode(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}
} // namespace

void ApplyCommandLine(TCacheFindForm& form, const CommandLine& commandLine) {
    if (!commandLine.folder.isEmpty()) HistoryPush(commandLine.folder, -1, form.cbPath);
    if (commandLine.printPathBox) {
        // Runs on the first turn of the event loop, when the window has been shown.
        QTimer::singleShot(0, &form, [&form] { PrintPathBoxAndQuit(form); });
    }
}
