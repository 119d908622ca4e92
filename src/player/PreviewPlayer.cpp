/*
 * Runs the preview player. The constructor wires the window's play, pause and stop controls, the
 * poll timer, the options and the sliders to the methods here, and an event filter on the list's
 * viewport turns left double-clicks into lwFilesDblClick. PlayCurrent either resumes the loaded
 * device or opens the current row's file, or a copy under AppDataDir carrying its recognised
 * extension, and then starts the timer. Each tick runs any pending seek, takes a length learned
 * late, reads the position and refreshes the display, which stops playback once the slider reaches
 * its end. The state shared across calls lives on the form: PlayerLoaded, SeekPending,
 * PreviewCopyExt and PlayerPosition.
 */
#include "player/PreviewPlayer.h"

#include "base/FileNameCodec.h"
#include "base/PlayTime.h"
#include "names/PlayableFiles.h"
#include "core/MainForm.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "fileops/ShellFileOps.h"
#include "player/MpVolume.h"
#include "player/QtMediaDevice.h"
#include "ui/ThinTrackBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <system_error>

namespace {
// Filesystem calls get the name as encoded by FileNameCodec rather than the QString itself.
std::filesystem::path DiskPath(const QString& path) {
    return std::filesystem::path(FileNameCodec::encode(path).toStdString());
}

// An empty path, or any filesystem error, counts as no file.
bool IsFile(const QString& path) {
    std::error_code error;
    return !path.isEmpty() && std::filesystem::is_regular_file(DiskPath(path), error);
}

// The same file, named the same or reached another way (a link, "..").
bool SameFile(const QString& a, const QString& b) {
    // Equal strings need no disk access; if either file is missing, equivalent reports an error
    // and the result is false.
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(DiskPath(a), DiskPath(b), error);
}
} // namespace

PreviewPlayer::PreviewPlayer(MainForm& form, DeviceFactory makeDevice)
    : f_(form), makeDevice_(std::move(makeDevice)) {
    if (!makeDevice_) makeDevice_ = [] { return std::make_unique<QtMediaDevice>(); };
    connect(f_.bPlay, &QAbstractButton::clicked, this, [this] { PlayCurrent(); });
    connect(f_.nPlay, &QAction::triggered, this, [this] { PlayCurrent(); });
    connect(f_.bPause, &QAbstractButton::clicked, this, [this] { PausePlayback(); });
    connect(f_.bStop, &QAbstractButton::clicked, this, [this] { StopPlayback(); });
    connect(f_.PlayerTimer, &QTimer::timeout, this, [this] { PlayerTimerTimer(); });
    connect(f_.optDblClick, &QCheckBox::toggled, this, [this] { optDblClickClick(); });
    connect(f_.optAutoStop, &QCheckBox::toggled, this, [this] { optAutoStopClick(); });
    // Any double-click on the list counts, also on its empty part (then no row is current).
    f_.lwFiles->viewport()->installEventFilter(this);
    // Only a TThinTrackBar reports presses and moves with coordinates; any other slider gets no
    // pointer handlers here.
    if (auto* pos = qobject_cast<TThinTrackBar*>(f_.tbPos)) {
        connect(
            pos, &TThinTrackBar::MouseDown, this,
            [this](Qt::MouseButton button, Qt::MouseButtons, int x, int y) { tbPosMouseDown(button, x, y); });
        connect(pos, &TThinTrackBar::MouseMove, this,
                [this](Qt::MouseButtons buttons, int x, int y) { tbPosMouseMove(buttons, x, y); });
    }
    if (auto* volume = qobject_cast<TThinTrackBar*>(f_.tbVolume)) {
        connect(volume, &TThinTrackBar::MouseDown, this,
                [this](Qt::MouseButton button, Qt::MouseButtons, int x, int y) {
                    tbVolumeMouseDown(button, x, y);
                });
        connect(volume, &TThinTrackBar::MouseMove, this,
                [this](Qt::MouseButtons buttons, int x, int y) { tbVolumeMouseMove(buttons, x, y); });
    }
}

PreviewPlayer::~PreviewPlayer() {
    if (f_.lwFiles) f_.lwFiles->viewport()->removeEventFilter(this);
}

bool PreviewPlayer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lwFilesDblClick();
    }
    // The event is never consumed, so the list's own double-click handling still runs after
    // lwFilesDblClick.
    return QObject::eventFilter(watched, event);
}

// The device is made on first use; code that must not create it tests mp_ or goes through Mode().
MediaDevice& PreviewPlayer::mp() {
    if (!mp_) {
        mp_ = makeDevice_();
        // The device starts at the level the volume slider shows, and keeps it for every file.
        SetPlayerVolume(*mp_, f_.tbVolume->value());
    }
    return *mp_;
}

// Without a device this reports NotReady, so asking for the mode never creates one.
MediaDevice::Mode PreviewPlayer::Mode() const {
    return mp_ ? mp_->mode() : MediaDevice::Mode::NotReady;
}

bool PreviewPlayer::IsPlaying() const {
    return Mode() == MediaDevice::Mode::Playing;
}

// SearchRoot joined with the shown full path; it is compared by string with the device's
// fileName() to tell whether this row's file is the one loaded.
QString PreviewPlayer::CurrentPath() const {
    return f_.SearchRoot + f_.lFullPath->text();
}

void PreviewPlayer::ShowPlaying(bool playing) {
    f_.bPlay->setVisible(!playing);
    f_.bPause->setVisible(playing);
}

bool PreviewPlayer::IsPlayableRow(QString& copyExt) const {
    // Cleared first, so copyExt is empty when no row is selected or the file plays under its own
    // name.
    copyExt.clear();
    const int row = SelectedRowIndex(f_.lwFiles);
    if (row < 0) return false;
    const QTreeWidgetItem* item = f_.lwFiles->topLevelItem(row);
    const Playability playability = PlayabilityOf(item->text(ResultRow::kCaption),
                                                  ResultRow::CellText(item, ResultRow::AttributesOrType));
    copyExt = playability.copyExt;
    return playability.playable;
}

void PreviewPlayer::PlayCurrent() {
    if (f_.PlayerLoaded) {
        const MediaDevice::Mode mode = Mode();
        // A loaded device resumes only from Stopped, which plays from the current position, or
        // Paused, which Pause toggles back to playing; in any other mode the call does nothing.
        if (mode != MediaDevice::Mode::Stopped && mode != MediaDevice::Mode::Paused) return;
        ShowPlaying(true);
        if (mode == MediaDevice::Mode::Stopped) {
            mp().Play();
        } else {
            mp().Pause(); // resumes
        }
        if (!f_.PlayerTimer->isActive()) f_.PlayerTimer->start();
        return;
    }
    QString path = CurrentPath();
    QString copyExt;
    const bool playable = IsPlayableRow(copyExt);
    // Stored even for a row that is not playable, so StopPlayback knows which copy name to delete.
    f_.PreviewCopyExt = copyExt;
    if (!playable || !IsFile(path)) return;

    MediaDevice& device = mp();
    if (!f_.PreviewCopyExt.isEmpty()) {
        const QString copy = PreviewCopyName(f_.AppDataDir, f_.PreviewCopyExt);
        // The device may still hold the copy that is about to be replaced.
        device.Close();
        ShellCopyFile(&f_, path, copy, false);
        // From here fileName() names the copy, not the row's file, so a later StopPlayback sees
        // them differ and drops PlayerLoaded.
        path = copy;
    }
    device.setFileName(path);
    QString error;
    if (!device.Open(error)) {
        FailedOpen(error);
        return;
    }
    device.Play();
    if (!f_.PlayerTimer->isActive()) f_.PlayerTimer->start();
    // The length may still be 0 here; the slider's maximum is in whole seconds, so 3500 ms gives
    // 3.
    lengthMs_ = device.Length();
    f_.PlayerLengthText = FormatPlayTime(lengthMs_);
    f_.tbPos->setMaximum(int(lengthMs_ / 1000));
    f_.PlayerPosition = 0;
    RefreshPlayerDisplay();
    // Set only after the refresh: for a track under a second (maximum 0), the refresh calls
    // StopPlayback, which returns at once while PlayerLoaded is still false.
    f_.PlayerLoaded = true;
    ShowPlaying(true);
}

void PreviewPlayer::FailedOpen(const QString& error) {
    MessageBox::showError(&f_, error);
    // Opening closed whatever the device played before: its controls must not go on showing playback.
    f_.PlayerTimer->stop();
    ShowPlaying(false);
}

void PreviewPlayer::StopPlayback() {
    // The refresh below may call StopPlayback again, since position 0 already reaches a maximum of
    // 0.
    if (!f_.PlayerLoaded || stopping_) return;
    stopping_ = true;
    if (mp_ && mp_->isOpen()) mp_->Rewind();
    f_.PlayerPosition = 0;
    f_.PlayerTimer->stop();
    RefreshPlayerDisplay();
    ShowPlaying(false);
    const QString played = mp_ ? mp_->fileName() : QString();
    // For the same file the device stays loaded and rewound, so the next PlayCurrent resumes it
    // instead of opening again.
    if (CurrentPath() != played) f_.PlayerLoaded = false;
    if (!f_.PreviewCopyExt.isEmpty()) {
        const QString copy = PreviewCopyName(f_.AppDataDir, f_.PreviewCopyExt);
        // The device lets go of the copy before it is deleted.
        if (mp_ && played == copy) mp_->Close();
        if (IsFile(copy)) ShellDeleteFile(&f_, copy);
        f_.PreviewCopyExt.clear();
    }
    stopping_ = false;
}

void PreviewPlayer::PausePlayback() {
    // The buttons show the stopped state even when nothing was playing.
    ShowPlaying(false);
    if (Mode() != MediaDevice::Mode::Playing) return;
    mp().Pause();
    f_.PlayerTimer->stop();
}

void PreviewPlayer::RefreshPlayerDisplay() {
    f_.lTime->setText(FormatPlayTime(f_.PlayerPosition) + u'/' + f_.PlayerLengthText);
    f_.tbPos->setValue(f_.PlayerPosition / 1000);
    // While the device does not know the length yet, the slider's maximum says nothing about the end;
    // the end is then the device having run out by itself.
    const MediaDevice::Mode mode = Mode();
    // With the length unknown, a playing or paused device is never stopped by the slider; for
    // example, with lengthMs_ 0 the end counts only once the device has run out and reports
    // Stopped.
    const bool endKnown =
        lengthMs_ > 0 || (mode != MediaDevice::Mode::Playing && mode != MediaDevice::Mode::Paused);
    if (f_.tbPos->value() >= f_.tbPos->maximum() && endKnown) StopPlayback();
}

void PreviewPlayer::TakeLengthFromDevice() {
    // Some files (an MP3 without a length header) tell their length only once they play.
    const qint64 length = mp_->Length();
    // A zero or unchanged length leaves the display as it is; a corrected length, such as the
    // stream's own end, replaces the old one.
    if (length <= 0 || length == lengthMs_) return;
    lengthMs_ = length;
    f_.PlayerLengthText = FormatPlayTime(length);
    f_.tbPos->setMaximum(int(length / 1000));
}

void PreviewPlayer::PlayerTimerTimer() {
    if (!mp_) return;
    if (f_.SeekPending) {
        f_.SeekPending = false;
        if (mp_->isOpen()) {
            // The slider holds seconds, so 12 becomes 12000 ms; Play follows because setPosition
            // halts the device.
            mp_->setPosition(qint64(f_.tbPos->value()) * 1000);
            mp_->Play();
        }
    }
    TakeLengthFromDevice();
    f_.PlayerPosition = int(mp_->Position());
    RefreshPlayerDisplay();
}

void PreviewPlayer::lwFilesDblClick() {
    if (!f_.optDblClick->isChecked()) return;
    const QString path = CurrentPath();
    QString copyExt;
    if (IsPlayableRow(copyExt)) {
        const QString loaded = mp_ ? mp_->fileName() : QString();
        f_.RememberActivePage();
        // With auto-stop off, another loaded file is dropped so this row's file starts fresh;
        // otherwise the double-click toggles between pause and play.
        if (!f_.optAutoStop->isChecked() && path != loaded) {
            // Another file (or the copy of this one) is loaded: this row's file starts from its beginning.
            f_.PlayerLoaded = false;
            PlayCurrent();
        } else if (Mode() == MediaDevice::Mode::Playing) {
            PausePlayback();
        } else {
            PlayCurrent();
        }
        f_.RestoreActivePage();
        return;
    }
    // A row that cannot be played is opened by an application only when that option is checked.
    if (!f_.optDblClickRunApp->isChecked()) return;
    if (Mode() == MediaDevice::Mode::Playing) mp().Stop();
    // The associated application opens the file; the user's choice in the list stays as it was.
    const int index = f_.cbPrograms->currentIndex();
    const QString text = f_.cbPrograms->currentText();
    f_.cbPrograms->setCurrentIndex(0);
    f_.RememberActivePage();
    f_.bOpen->click();
    f_.RestoreActivePage();
    f_.cbPrograms->setCurrentIndex(index);
    // Restoring the index may not restore text the user typed into the box, so the text is put
    // back as well.
    if (f_.cbPrograms->currentText() != text) f_.cbPrograms->setEditText(text);
}

void PreviewPlayer::optDblClickClick() {
    // The run-application option is available only while double-click play is on.
    f_.optDblClickRunApp->setEnabled(f_.optDblClick->isChecked());
}

void PreviewPlayer::optAutoStopClick() {
    // The auto-continue option is available only while auto-stop is on.
    f_.optAutoContinue->setEnabled(f_.optAutoStop->isChecked());
}

void PreviewPlayer::FormClose() {
    // Stop keeps the position, and Mode() creates no device when none exists.
    if (Mode() == MediaDevice::Mode::Playing) mp().Stop();
}

void PreviewPlayer::ReleaseFile(const QString& path) {
    // SameFile also matches the file reached through a link or another path.
    if (!mp_ || !mp_->isOpen() || !SameFile(mp_->fileName(), path)) return;
    // The file goes away or is replaced: its playback ends as after a stop, and the device lets go of it.
    mp_->Close();
    f_.PlayerTimer->stop();
    f_.PlayerPosition = 0;
    // Guards the refresh, which shows position 0 and may reach the slider's end, from running
    // StopPlayback on top of this.
    stopping_ = true;
    RefreshPlayerDisplay();
    stopping_ = false;
    ShowPlaying(false);
    f_.PlayerLoaded = false;
    // fileName() still names the closed file, so the copy's extension is cleared only when the
    // released file was the copy.
    if (!f_.PreviewCopyExt.isEmpty() && PreviewCopyName(f_.AppDataDir, f_.PreviewCopyExt) == mp_->fileName())
        f_.PreviewCopyExt.clear();
}
