/*
 * Wraps single-file copying, deletion and folder creation in the window's boxes. Each function
 * turns the display path into file-system bytes and then calls either the system or
 * CopyContentFile. Each failure becomes one translated message. ShellCopyFile hands its replace
 * question to the content copy as a callback, so the content copy decides when to ask. The switch
 * below is where each ContentCopyResult problem gets its wording.
 */
#include "fileops/ShellFileOps.h"

#include "base/FileNameCodec.h"
#include "core/MessageBox.h"
#include "media/ContentCopy.h"

#include <QCoreApplication>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void CopyFailed(QWidget* parent, const QString& source, const QString& target, const QString& reason) {
    MessageBox::showError(
        parent, QCoreApplication::translate("ShellFileOps", "Не удалось скопировать файл \"%1\" в \"%2\": %3")
                    .arg(source, target, reason));
}

} // namespace

bool ShellCopyFile(QWidget* parent, const QString& source, const QString& target, bool askOnCollision,
                   const CopyFinisher& finish, MediumPart part) {
    // With askOnCollision false this answers yes without a box; otherwise only Ok in the question
    // allows the replacement.
    const auto mayReplace = [&] {
        return !askOnCollision ||
               MessageBox::show(
                   parent,
                   QCoreApplication::translate("ShellFileOps", "Файл \"%1\" уже существует. Заменить его?")
                       .arg(target),
                   QCoreApplication::translate("ShellFileOps", "Подтверждение замены файла"),
                   MessageBox::Buttons::OkCancel) == MessageBox::Answer::Ok;
    };
    const ContentCopyResult result = CopyContentFile(source, target, ExistingTarget::Replace, mayReplace, finish, part);
    // Any status but Failed returns at once without a box, so a copy declined at the question
    // yields false silently.
    if (result.status != ContentCopyResult::Status::Failed) return result.copied();
    QString reason;
    switch (result.problem) {
    case ContentCopyResult::Problem::NotAFile:
        reason = QCoreApplication::translate("ShellFileOps", "это не файл");
        break;
    case ContentCopyResult::Problem::FolderInTheWay:
        reason = QCoreApplication::translate("ShellFileOps", "под этим именем уже есть папка");
        break;
    case ContentCopyResult::Problem::SameFile:
        reason = QCoreApplication::translate("ShellFileOps", "файл не может быть скопирован сам в себя");
        break;
    case ContentCopyResult::Problem::Unfinished:
        reason = QCoreApplication::translate("ShellFileOps", "не удалось записать тег: %1").arg(SystemReason(result.errorNumber));
        break;
    case ContentCopyResult::Problem::NotWhole:
        reason = QCoreApplication::translate("ShellFileOps", "в кэше есть только часть этого файла");
        break;
    case ContentCopyResult::Problem::Undecodable:
        reason = QCoreApplication::translate("ShellFileOps", "сжатое сервером содержимое не распаковывается");
        break;
    // System and None both fall back to the system text for the errno kept in the result.
    case ContentCopyResult::Problem::System:
    case ContentCopyResult::Problem::None: reason = SystemReason(result.errorNumber); break;
    }
    CopyFailed(parent, source, target, reason);
    return false;
}

bool ShellDeleteFile(QWidget* parent, const QString& path) {
    const QByteArray bytes = FileNameCodec::encode(path);
    // unlink removes the name itself, not any file a link leads to; errno is read as the box's
    // argument, right after the failed call.
    if (::unlink(bytes.constData()) == 0) return true;
    MessageBox::showError(parent,
                          QCoreApplication::translate("ShellFileOps", "Не удалось удалить файл \"%1\": %2")
                              .arg(path, SystemReason(errno)));
    return false;
}

bool EnsureFolder(QWidget* parent, const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray bytes = FileNameCodec::encode(path);
    struct stat st {};
    // stat follows links, so a link to a folder counts as existing. An existing non-folder still
    // gets the question, and mkdir then fails with the error box.
    if (::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (MessageBox::show(parent, QCoreApplication::translate("ShellFileOps", "Создать папку?"),
                         QCoreApplication::translate("ShellFileOps", "Вопрос"),
                         MessageBox::Buttons::OkCancel) != MessageBox::Answer::Ok) {
        return false;
    }
    // The mode is reduced by the process umask. Only the last level is made, so a missing parent
    // makes mkdir fail.
    if (::mkdir(bytes.constData(), 0777) != 0) {
        MessageBox::show(parent, QCoreApplication::translate("ShellFileOps", "Не могу создать папку!"),
                         QCoreApplication::translate("ShellFileOps", "Ошибка!"));
        return false;
    }
    return true;
}

// The parts are joined without a separator. For example, dataDir "/d/" and ext "MP4" give
// "/d/TG_temp.mp4". Every file of one type shares this name, so a new preview overwrites the last.
QString PreviewCopyName(const QString& dataDir, const QString& ext) {
    return dataDir + QStringLiteral("TG_temp.") + ext.toLower();
}
