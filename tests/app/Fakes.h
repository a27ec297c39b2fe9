#pragma once

#include "AudioEngine.h"
#include "DesktopNotifier.h"
#include "Dialogs.h"

#include <QFile>
#include <QList>
#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <functional>

#include <memory>
#include <optional>

// Dialogs that answer from a script and remember everything they were asked.
class FakeDialogs : public Dialogs {
public:
    struct Shown {
        QString kind;  // warning, information, confirm, input, folder, open
        QString title;
        QString text;
    };
    QList<Shown> shown;
    QList<bool> confirmAnswers;           // taken in order; No when exhausted
    std::optional<QString> folderAnswer;  // nullopt: the user cancels
    QString inputAnswer = QStringLiteral("changed text");
    QString lastFolderStart;

    void warning(QWidget*, const QString& title, const QString& text) override {
        shown.append({QStringLiteral("warning"), title, text});
    }
    void information(QWidget*, const QString& title, const QString& text) override {
        shown.append({QStringLiteral("information"), title, text});
    }
    void notice(QWidget*, const QString& title, const QString& text) override {
        shown.append({QStringLiteral("notice"), title, text});
    }
    bool confirm(QWidget*, const QString& title, const QString& text) override {
        shown.append({QStringLiteral("confirm"), title, text});
        return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    }
    QString inputBox(QWidget*, const QString& title, const QString& prompt,
                     const QString& defaultText) override {
        shown.append({QStringLiteral("input"), title, prompt + QLatin1Char('|') + defaultText});
        return inputAnswer;
    }
    bool chooseFolder(QWidget*, QString* folder) override {
        lastFolderStart = *folder;
        shown.append({QStringLiteral("folder"), QString(), *folder});
        if (!folderAnswer) return false;
        *folder = *folderAnswer;
        return true;
    }
    bool openFolder(const QString& folder) override {
        shown.append({QStringLiteral("open"), QString(), folder});
        return true;
    }

    QList<Shown> ofKind(const QString& kind) const {
        QList<Shown> out;
        for (const auto& s : shown)
            if (s.kind == kind) out.append(s);
        return out;
    }
    QStringList texts(const QString& kind) const {
        QStringList out;
        for (const auto& s : ofKind(kind)) out.append(s.text);
        return out;
    }
};

// An engine that records the calls it gets, and answers as the real one does: a take's start
// and end come through recordingStarted() and recordingFinished() from the event loop, after
// Play and Stop have returned. As a recorder it writes a small file at Play, so the window's
// checks on the output file see what a real recording leaves.
// Keeps the notices the window shows outside itself.
class FakeNotifier : public Notifier {
public:
    explicit FakeNotifier(QList<DesktopNotice>* notices) : m_notices(notices) {}
    void notify(const DesktopNotice& notice) override { m_notices->append(notice); }
    using Notifier::showFolderWanted;

private:
    QList<DesktopNotice>* m_notices;
};

class FakeEngine : public AudioEngine {
public:
    QStringList calls;
    QStringList devices{QStringLiteral("Mic A"), QStringLiteral("Mic B")};
    QSet<QString> failing;  // names of operations that fail
    bool writeFileOnPlay = true;
    QString output;
    bool playing = false;
    bool paused = false;
    bool finishing = false;
    // What the next take's end reports; its path defaults to the output. A second of sound
    // unless a test says otherwise.
    RecordingOutcome outcome = [] {
        RecordingOutcome o;
        o.started = true;
        o.framesWritten = 44100;
        return o;
    }();
    // When set, the next Play's take never starts: it ends with this reason (and, with
    // startFileExisted, as if the name had been taken meanwhile).
    QString startFailure;
    bool startFileExisted = false;
    // While false, Stop leaves the take "being saved" until finishSaving() is called.
    bool finishAtOnce = true;
    // Called at each Play, before the engine decides how the take goes.
    std::function<void()> onPlay;
    QString rescueFolder;
    QString unavailableReason;

    RecordingOutcome lastRecording() const override { return m_last; }
    void setRescueFolder(const QString& folder) override { rescueFolder = folder; }
    bool isRecording() const override { return playing || finishing; }
    bool isFinishing() const override { return finishing; }
    std::int64_t recordedFrames() const override { return frames; }
    QString inputsUnavailableReason() const override { return unavailableReason; }
    // What a running take records from, as the engine names it (see recordingInputs()).
    QString inputs;
    QString recordingInputs() const override { return playing || finishing ? inputs : QString(); }
    std::int64_t frames = 0;
    // A preview's place and its file's length, as the test sets them.
    std::int64_t positionMs = -1;
    std::int64_t lengthMs = -1;
    std::int64_t playbackPositionMs() const override { return positionMs; }
    std::int64_t playbackLengthMs() const override { return lengthMs; }
    bool Seek(std::int64_t ms) override {
        if (!record(QStringLiteral("Seek(%1)").arg(ms), QStringLiteral("Seek"))) return false;
        positionMs = ms;
        return true;
    }
    // The preview played to its end.
    void endPlayback() { emit playbackEnded(); }

    bool OpenSource(const QString& name, libZPlay::TStreamFormat format) override {
        return record(QStringLiteral("OpenSource(%1,%2)").arg(name).arg(int(format)),
                      QStringLiteral("OpenSource"));
    }
    bool OpenSourceW(const QString& path, libZPlay::TStreamFormat format) override {
        return record(QStringLiteral("OpenSourceW(%1,%2)").arg(path).arg(int(format)),
                      QStringLiteral("OpenSourceW"));
    }
    bool Close() override { return record(QStringLiteral("Close"), QStringLiteral("Close")); }
    bool Play() override {
        if (!record(QStringLiteral("Play"), QStringLiteral("Play"))) return false;
        if (onPlay) onPlay();
        if (output.isEmpty()) return true;  // a preview
        playing = true;
        const quint64 take = ++m_take;
        if (!startFailure.isEmpty() || startFileExisted) {
            RecordingOutcome failed;
            failed.path = output;
            failed.error = startFailure;
            failed.fileExisted = startFileExisted;
            startFailure.clear();
            startFileExisted = false;
            later([this, take, failed] {
                if (take != m_take) return;
                playing = false;
                m_last = failed;
                emit recordingFinished(failed);
            });
            return true;
        }
        if (writeFileOnPlay) {
            QFile f(output);
            if (f.open(QIODevice::WriteOnly)) f.write("fake audio");
        }
        later([this, take] {
            if (take == m_take && playing) emit recordingStarted();
        });
        return true;
    }
    bool Stop() override {
        const bool wasRecording = playing && !output.isEmpty();
        playing = paused = false;
        if (!record(QStringLiteral("Stop"), QStringLiteral("Stop"))) return false;
        if (wasRecording) {
            finishing = true;
            if (finishAtOnce) later([this] { finishSaving(); });
        }
        return true;
    }
    bool Pause() override {
        if (!record(QStringLiteral("Pause"), QStringLiteral("Pause"))) return false;
        paused = true;
        return true;
    }
    bool Resume() override {
        if (!record(QStringLiteral("Resume"), QStringLiteral("Resume"))) return false;
        paused = false;
        return true;
    }
    int EnumerateInputs() override {
        calls.append(QStringLiteral("EnumerateInputs"));
        return int(devices.size());
    }
    bool GetInputInfo(int index, InputDeviceInfo* info) override {
        calls.append(QStringLiteral("GetInputInfo(%1)").arg(index));
        if (index < 0 || index >= devices.size()) return fail(QStringLiteral("no such input"));
        info->deviceName = devices.at(index);
        info->deviceId = QStringLiteral("id:") + devices.at(index);
        return succeed();
    }
    bool SelectInput(int index) override {
        if (!record(QStringLiteral("SelectInput(%1)").arg(index), QStringLiteral("SelectInput")))
            return false;
        if (index < 0 || index >= devices.size()) return fail(QStringLiteral("no such input"));
        return true;
    }
    bool SelectInputById(const QString& id) override {
        if (!record(QStringLiteral("SelectInputById(%1)").arg(id),
                    QStringLiteral("SelectInputById")))
            return false;
        for (const QString& d : devices)
            if (QStringLiteral("id:") + d == id) return true;
        return fail(QStringLiteral("The input device \"%1\" is not connected").arg(id));
    }
    bool SetOutputFile(const QString& path, libZPlay::TStreamFormat format, int flag) override {
        if (!record(QStringLiteral("SetOutputFile(%1,%2,%3)").arg(path).arg(int(format)).arg(flag),
                    QStringLiteral("SetOutputFile")))
            return false;
        output = path;
        return true;
    }

    // The running take is saved now (with finishAtOnce false, after Stop).
    void finishSaving() {
        if (!finishing) return;
        finishing = false;
        RecordingOutcome o = outcome;
        if (o.path.isEmpty()) o.path = output;
        m_last = o;
        emit recordingFinished(o);
    }
    // The running take ends by itself, as the real engine reports it.
    void raise(EngineErrorCode code, const QString& text) {
        if (!playing || output.isEmpty()) {
            emit engineError(int(code), text);
            return;
        }
        playing = paused = false;
        RecordingOutcome o = outcome;
        if (o.path.isEmpty()) o.path = output;
        o.endCode = int(code);
        o.endReason = text;
        m_last = o;
        emit recordingFinished(o);
        emit engineError(int(code), text);
    }
    // The system's list of inputs changed.
    void announceInputs() { emit inputsChanged(); }
    // What the input "hears" now, as the engine's peak levels (linear 0..1).
    void setPeaks(float left, float right) {
        setPeak(0, left);
        setPeak(1, right);
    }
    int count(const QString& prefix) const {
        int n = 0;
        for (const auto& c : calls) n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    bool record(const QString& call, const QString& op) {
        calls.append(call);
        if (failing.contains(op)) return fail(op + QStringLiteral(" failed: simulated fault"));
        return succeed();
    }
    template <typename F>
    void later(F f) {
        QMetaObject::invokeMethod(this, f, Qt::QueuedConnection);
    }

    RecordingOutcome m_last;
    quint64 m_take = 0;
};

// Hands out a recorder and a player and keeps pointers to them for the test.
struct FakeEngines {
    FakeEngine* recorder = nullptr;
    FakeEngine* player = nullptr;
    QStringList recorderDevices{QStringLiteral("Mic A"), QStringLiteral("Mic B")};

    std::unique_ptr<AudioEngine> make() {
        auto e = std::make_unique<FakeEngine>();
        if (!recorder) {
            e->devices = recorderDevices;
            recorder = e.get();
        } else {
            player = e.get();
        }
        return e;
    }
};
